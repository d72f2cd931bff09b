import QtQuick
import QtQuick.Controls

// The application's tooltip: shown after 400 ms, white "dana" text of size 12 in a dark rounded
// box (0xFF2B2B2B).
ToolTip {
    id: tip
    delay: 400
    padding: 8
    font.family: Theme.dana
    font.pixelSize: 12
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: "white"
    }
    background: Rectangle {
        color: Theme.dialogColor
        radius: 6
    }
}
