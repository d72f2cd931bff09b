import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The sign-up panel: username, email, password, optional mobile number, the terms row, the
// create button (only with the terms ticked), Google, and the way back to the sign-in tab.
Rectangle {
    id: root
    required property QtObject controller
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
        spacing: 14

        AuthField {
            objectName: "signupUsername"
            Layout.fillWidth: true
            label: "نام کاربری"
            hint: "یک نام کاربری انتخاب کنید"
            value: root.controller.signupUsername
            onEdited: (text) => root.controller.signupUsername = text
        }
        AuthField {
            objectName: "signupEmail"
            Layout.fillWidth: true
            label: "ایمیل"
            hint: "name@example.com"
            leftToRight: true
            inputHints: Qt.ImhEmailCharactersOnly
            value: root.controller.signupEmail
            onEdited: (text) => root.controller.signupEmail = text
        }
        AuthField {
            objectName: "signupPassword"
            Layout.fillWidth: true
            label: "رمز عبور"
            hint: "حداقل ۸ کاراکتر"
            secret: true
            revealed: root.controller.signupPasswordVisible
            value: root.controller.signupPassword
            onEdited: (text) => root.controller.signupPassword = text
            onRevealToggled: root.controller.toggleSignupPasswordVisible()
        }
        AuthField {
            objectName: "signupMobile"
            Layout.fillWidth: true
            label: "شماره موبایل "
            note: "(اختیاری)"
            hint: "۰۹۱۲۳۴۵۶۷۸۹"
            inputHints: Qt.ImhDialableCharactersOnly
            value: root.controller.signupMobile
            onEdited: (text) => root.controller.signupMobile = text
        }

        // The terms row: a tap anywhere ticks or unticks the box.
        AbstractButton {
            id: terms
            objectName: "termsRow"
            Layout.fillWidth: true
            implicitHeight: 32
            onClicked: root.controller.toggleTerms()
            contentItem: Row {
                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 5
                    color: root.controller.termsAccepted ? Theme.accentColor : "transparent"
                    border.color: root.controller.termsAccepted ? Theme.accentColor : Qt.rgba(1, 1, 1, 0.35)
                    Text {
                        anchors.centerIn: parent
                        visible: root.controller.termsAccepted
                        text: "✓"
                        color: "black"
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.StyledText
                    text: "قوانین و مقررات و <font color=\"" + Theme.accentColor + "\">حریم خصوصی</font> ولمورا را می‌پذیرم"
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.dana
                    font.pixelSize: 13
                }
            }
        }

        PrimaryButton {
            objectName: "registerButton"
            Layout.fillWidth: true
            text: "ایجاد حساب کاربری"
            enabled: root.controller.termsAccepted
            onClicked: root.controller.submitRegister()
        }

        GoogleButton {
            Layout.fillWidth: true
            dividerText: "یا ثبت‌نام با"
            busy: root.controller.googleBusy
            onClicked: root.controller.signInWithGoogle()
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 2
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "قبلاً حساب کاربری ساخته‌اید؟ "
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 13
            }
            TextLinkButton {
                text: "ورود"
                onClicked: root.controller.selectSignInTab()
            }
        }
    }
}
