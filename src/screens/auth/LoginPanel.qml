import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The sign-in panel: the two method chips, then username and password, or mobile number, the code
// boxes once a code went out and the resend button; Google below either.
Rectangle {
    id: root
    required property QtObject controller
    signal forgotPasswordRequested()
    readonly property bool running: controller.running
    implicitHeight: column.implicitHeight + 48
    radius: 20
    color: "#111116"
    border.color: Qt.rgba(1, 1, 1, 0.06)

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        spacing: 16

        // The method chips.
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Pill {
                objectName: "usernameMethodChip"
                text: "نام کاربری و رمز عبور"
                pixelSize: 13
                active: !root.controller.mobileMethod
                onClicked: root.controller.selectUsernameMethod()
            }
            Pill {
                objectName: "mobileMethodChip"
                text: "موبایل و کد تایید"
                pixelSize: 13
                active: root.controller.mobileMethod
                onClicked: root.controller.selectMobileMethod()
            }
        }

        // Username and password.
        ColumnLayout {
            visible: !root.controller.mobileMethod
            Layout.fillWidth: true
            spacing: 14
            AuthField {
                id: usernameField
                objectName: "loginUsername"
                Layout.fillWidth: true
                label: "نام کاربری"
                hint: "نام کاربری خود را وارد کنید"
                value: root.controller.username
                onEdited: (text) => root.controller.username = text
                onAccepted: passwordField.field.forceActiveFocus()
            }
            AuthField {
                id: passwordField
                objectName: "loginPassword"
                Layout.fillWidth: true
                label: "رمز عبور"
                hint: "رمز عبور خود را وارد کنید"
                secret: true
                revealed: root.controller.loginPasswordVisible
                value: root.controller.password
                onEdited: (text) => root.controller.password = text
                onRevealToggled: root.controller.toggleLoginPasswordVisible()
                onAccepted: if (!root.running) root.controller.submitLogin()
            }
            TextLinkButton {
                text: "فراموشی رمز عبور؟"
                enabled: !root.running
                onClicked: root.forgotPasswordRequested()
            }
            PrimaryButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                text: "ورود"
                enabled: !root.running
                onClicked: root.controller.submitLogin()
            }
        }

        // Mobile number and code.
        ColumnLayout {
            visible: root.controller.mobileMethod
            Layout.fillWidth: true
            spacing: 14
            Text {
                text: "شماره موبایل"
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                AuthField {
                    objectName: "loginMobile"
                    Layout.fillWidth: true
                    hint: "۰۹۱۲۳۴۵۶۷۸۹"
                    inputHints: Qt.ImhDialableCharactersOnly
                    value: root.controller.mobile
                    onEdited: (text) => root.controller.mobile = text
                    onAccepted: if (!root.running) root.controller.submitSendOtp()
                }
                Button {
                    objectName: "sendCodeButton"
                    Layout.preferredHeight: 46
                    Layout.alignment: Qt.AlignBottom
                    text: "دریافت کد"
                    enabled: !root.running && root.controller.secondsLeft === 0
                    font.family: Theme.dana
                    font.pixelSize: 13
                    onClicked: root.controller.submitSendOtp()
                    palette.button: "#1E1E25"
                    palette.buttonText: Theme.desktopInkColor
                }
            }
            ColumnLayout {
                visible: root.controller.otpSent
                Layout.fillWidth: true
                spacing: 12
                Text {
                    text: "کد تایید"
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                OtpBoxes {
                    Layout.alignment: Qt.AlignHCenter
                    controller: root.controller
                    boxSize: Math.min(52, Math.floor((column.width - 50) / 6))
                }
                Row {
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "کد را دریافت نکردید؟"
                        color: Theme.desktopMutedColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                    }
                    TextLinkButton {
                        objectName: "resendButton"
                        text: root.controller.resendLabel
                        enabled: !root.running && root.controller.secondsLeft === 0
                        onClicked: root.controller.submitSendOtp()
                    }
                }
                PrimaryButton {
                    Layout.fillWidth: true
                    text: "ورود"
                    enabled: !root.running
                    onClicked: root.controller.submitVerifyOtp()
                }
            }
        }

        GoogleButton {
            Layout.fillWidth: true
            dividerText: "یا ورود با"
            busy: root.controller.googleBusy
            onClicked: root.controller.signInWithGoogle()
        }
    }
}
