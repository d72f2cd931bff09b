import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// "بازیابی رمز عبور": an email field; "ارسال" (or Enter) gives the trimmed text, "انصراف" nothing.
Popup {
    id: dialog
    signal submitted(string email)
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 16; color: Theme.dialogColor }
    onOpened: { email.field.text = ""; email.field.forceActiveFocus() }

    function send() {
        const text = email.field.text.trim()
        dialog.close()
        dialog.submitted(text)
    }

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            text: "بازیابی رمز عبور"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "ایمیل حساب خود را وارد کنید تا لینک بازیابی ارسال شود."
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.dana
            font.pixelSize: 13
        }
        AuthField {
            id: email
            objectName: "forgotEmail"
            Layout.fillWidth: true
            hint: "name@example.com"
            leftToRight: true
            inputHints: Qt.ImhEmailCharactersOnly
            onAccepted: dialog.send()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            TextLinkButton {
                text: "انصراف"
                color: Theme.desktopMutedColor
                onClicked: dialog.close()
            }
            PrimaryButton {
                implicitHeight: 40
                text: "ارسال"
                onClicked: dialog.send()
            }
        }
    }
}
