import QtQuick
import QtQuick.Controls
import Velmora.Ui

// A rounded pill of the choosers' filter row: a text, optionally a drop-down mark; `checked`
// fills it with the accent (the two toggles).
AbstractButton {
    id: pill
    property bool dropDown: false
    property bool highlighted: false
    implicitHeight: 36
    implicitWidth: label.implicitWidth + (dropDown ? 44 : 28)
    hoverEnabled: true
    background: Rectangle {
        radius: 18
        color: pill.highlighted ? Theme.accentColor : (pill.hovered ? "#2E2E34" : "#232328")
        border.color: pill.highlighted ? Theme.accentColor : "#3A3A42"
    }
    contentItem: Item {
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 14
            text: pill.text
            color: pill.highlighted ? Theme.desktopBgColor : Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Image {
            visible: pill.dropDown
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 10
            source: "qrc:/Velmora/Screens/stream_choice/img/chevron_down.svg"
            sourceSize: Qt.size(16, 16)
        }
    }
}
