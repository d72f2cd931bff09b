import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The gate's dialog for a guest or a viewer without a subscription: what is missing, the way to
// it ("خرید اشتراک" or "ورود / ثبت‌نام") and "انصراف". A click outside is a cancel. `confirmed`
// carries the page that replaces the current one.
Popup {
    id: dialog
    objectName: "mediaAccessDialog"
    property var answer: ({})
    signal confirmed(string route)

    function ask(prompt) {
        dialog.answer = prompt
        dialog.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 420
    padding: 28
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 20; color: Theme.dialogColor }

    contentItem: ColumnLayout {
        spacing: 24
        Text {
            objectName: "mediaAccessText"
            Layout.fillWidth: true
            text: dialog.answer.text || ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 16
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            AbstractButton {
                objectName: "mediaAccessConfirm"
                implicitWidth: confirmText.implicitWidth + 40
                implicitHeight: 42
                onClicked: {
                    const route = dialog.answer.route
                    dialog.close()
                    dialog.confirmed(route)
                }
                background: Rectangle { radius: 12; color: Theme.accentColor }
                contentItem: Text {
                    id: confirmText
                    text: dialog.answer.confirmText || ""
                    color: Theme.desktopBgColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            AbstractButton {
                objectName: "mediaAccessCancel"
                implicitWidth: cancelText.implicitWidth + 40
                implicitHeight: 42
                onClicked: dialog.close()
                contentItem: Text {
                    id: cancelText
                    text: dialog.answer.cancelText || ""
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
