import QtQuick
import QtQuick.Controls
import Velmora.Ui

// One pill or chip of a choice between two; `active` is highlighted.
AbstractButton {
    id: pill
    property bool active: false
    property int pixelSize: 14
    hoverEnabled: true
    implicitWidth: label.implicitWidth + 36
    implicitHeight: 40
    background: Rectangle {
        radius: height / 2
        color: pill.active ? Theme.accentColor : (pill.hovered ? "#1E1E25" : "transparent")
        border.color: pill.active ? Theme.accentColor : Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Text {
        id: label
        text: pill.text
        color: pill.active ? "black" : Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: pill.pixelSize
        font.weight: pill.active ? Font.Bold : Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
