import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The download chooser's question for one file: download it or copy its link. Each button closes
// the dialog with its answer; a click outside or Escape gives none (`dismissed`).
Popup {
    id: dialog
    objectName: "downloadOrCopyDialog"
    property string question
    property bool answered: false
    signal downloadChosen()
    signal copyChosen()
    signal dismissed()

    function ask(text) {
        dialog.question = text
        dialog.answered = false
        dialog.open()
    }

    function answer(download) {
        dialog.answered = true
        dialog.close()
        if (download)
            dialog.downloadChosen()
        else
            dialog.copyChosen()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    // Escape closes this dialog, not the chooser under it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 440
    padding: 28
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 20; color: Theme.dialogColor }
    onClosed: if (!answered) dialog.dismissed()

    contentItem: ColumnLayout {
        spacing: 24
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Text {
            objectName: "downloadOrCopyQuestion"
            Layout.fillWidth: true
            text: dialog.question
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
                objectName: "downloadOrCopyDownload"
                implicitWidth: Math.max(110, downloadText.implicitWidth + 40)
                implicitHeight: 42
                onClicked: dialog.answer(true)
                background: Rectangle { radius: 12; color: Theme.accentColor }
                contentItem: Text {
                    id: downloadText
                    text: "دانلود"
                    color: Theme.desktopBgColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            AbstractButton {
                objectName: "downloadOrCopyCopy"
                implicitWidth: Math.max(110, copyText.implicitWidth + 40)
                implicitHeight: 42
                hoverEnabled: true
                onClicked: dialog.answer(false)
                background: Rectangle {
                    radius: 12
                    color: parent.hovered ? "#3A3A40" : "transparent"
                    border.color: "#55555C"
                }
                contentItem: Text {
                    id: copyText
                    text: "کپی لینک"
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
