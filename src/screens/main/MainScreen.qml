import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Core

// The main window frame: a sidebar on the right edge that expands while the pointer is over it
// (the page slides left by the same amount), the header strip, and the routed page below it.
Rectangle {
    id: root
    required property QtObject router
    required property QtObject frame
    // The views of the frame's pages by path (see FramePageArea).
    property QtObject pages: null
    // Expansion of the sidebar, 0 collapsed to 1 expanded.
    property real t: 0
    readonly property real collapsedWidth: 80
    readonly property real extraWidth: 186

    color: Theme.desktopBgColor
    clip: true

    Binding { target: root.frame; property: "location"; value: root.router.location }
    Connections {
        target: root.frame
        function onNavigateRequested(path) { root.router.go(path) }
        function onSignOutConfirmationRequested() { confirm.open() }
        function onSignOutFailed(message) { Snackbar.show(message) }
        function onSigningOutChanged() {
            if (root.frame.signingOut) loading.open(); else loading.close()
        }
    }

    Behavior on t { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }

    // Page area: always the window width minus the collapsed sidebar, sliding left as it opens.
    Item {
        id: pageArea
        x: -root.extraWidth * root.t
        width: root.width - root.collapsedWidth
        height: root.height

        MainHeader {
            id: header
            visible: root.router.showsHeader
            width: parent.width
            height: visible ? 54 : 0
            frame: root.frame
            router: root.router
        }

        // The routed page, one view per page of the frame's stack.
        FramePageArea {
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            router: root.router
            pages: root.pages
        }
    }

    MainSidebar {
        x: root.width - width
        width: root.collapsedWidth + root.extraWidth * root.t
        height: root.height
        expansion: root.t
        frame: root.frame
        onHoveredChanged: root.t = hovered ? 1 : 0
    }

    Dialog {
        id: confirm
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 24
        background: Rectangle { color: Theme.dialogColor; radius: 16 }
        Overlay.modal: Rectangle { color: Theme.barrierColor }
        contentItem: ColumnLayout {
            spacing: 20
            Text {
                text: "آیا می‌خواهید از حساب کاربری خود خارج شوید؟"
                color: "white"
                font.family: Theme.dana
                font.pixelSize: 16
            }
            RowLayout {
                spacing: 12
                Button {
                    text: "خیر"
                    font.family: Theme.dana
                    palette.button: Theme.blueColor
                    palette.buttonText: "black"
                    onClicked: confirm.close()
                }
                Button {
                    text: "بله"
                    font.family: Theme.dana
                    flat: true
                    // A flat button of this style draws its text in the window colour: set it here.
                    contentItem: Text {
                        text: parent.text
                        font: parent.font
                        color: Theme.redColor
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: { confirm.close(); root.frame.signOut() }
                }
            }
        }
    }

    LoadingDialog { id: loading }
}
