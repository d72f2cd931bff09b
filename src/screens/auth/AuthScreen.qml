import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Core

// The sign-in screen, full window: the brand, the two tabs, the sign-in panel with the QR panel
// beside it or the sign-up panel, the close button; the loading, forgotten-password and
// device-limit dialogs. Everything it shows comes from the controller.
Rectangle {
    id: screen
    required property QtObject router
    // AuthScreenController for this visit.
    required property QtObject controller
    color: Theme.desktopBgColor

    Component.onCompleted: controller.start()
    Component.onDestruction: controller.dispose()

    Connections {
        target: screen.controller
        function onNavigateRequested(path) { screen.router.go(path) }
        function onSnackbarRequested(message, replace) {
            if (replace) Snackbar.showReplacing(message); else Snackbar.show(message)
        }
        function onDevicesRequested() {
            devicesAlert.devices = screen.controller.devices
            devicesAlert.open()
        }
        function onFocusClearRequested() { screen.forceActiveFocus() }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            y: 40
            x: (scroller.width - width) / 2
            width: screen.controller.contentWidth(screen.width, screen.controller.signUpTab)
            spacing: 24

            BrandHeader { Layout.fillWidth: true }

            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                Pill {
                    objectName: "signInTab"
                    text: "ورود"
                    width: 120
                    active: !screen.controller.signUpTab
                    onClicked: screen.controller.selectSignInTab()
                }
                Pill {
                    objectName: "signUpTab"
                    text: "ثبت‌نام"
                    width: 120
                    active: screen.controller.signUpTab
                    onClicked: screen.controller.selectSignUpTab()
                }
            }

            RowLayout {
                visible: !screen.controller.signUpTab
                Layout.fillWidth: true
                spacing: 16
                LoginPanel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    controller: screen.controller
                    onForgotPasswordRequested: forgotDialog.open()
                }
                QrPanel {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: width
                    controller: screen.controller
                }
            }

            SignupPanel {
                visible: screen.controller.signUpTab
                Layout.fillWidth: true
                controller: screen.controller
            }
        }
    }

    // The close button in the top corner: back to the previous page, or to "/main".
    AbstractButton {
        objectName: "authClose"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        width: 40
        height: 40
        hoverEnabled: true
        onClicked: screen.router.back()
        background: Rectangle {
            radius: 12
            color: parent.hovered ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.05)
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        contentItem: Image {
            source: "img/close.svg"
            sourceSize: Qt.size(18, 18)
            fillMode: Image.Pad
        }
    }

    LoadingDialog {
        visible: screen.controller.loadingShown
    }
    ForgotPasswordDialog {
        id: forgotDialog
        onSubmitted: (email) => screen.controller.submitForgotPassword(email)
    }
    DevicesAlert {
        id: devicesAlert
        onSelected: (position) => screen.controller.selectDevice(position)
        onDismissed: screen.controller.dismissDevices()
    }
}
