import QtQuick
import QtQuick.Controls
import Velmora.Ui

// One button of the hero's action row: an icon and a label (icon only when the label is empty),
// the accent fill for the primary one, a spinner in place of the icon while busy.
AbstractButton {
    id: button
    property bool primary: false
    property bool busy: false
    property string iconSource
    property string label
    height: 48
    width: label.length > 0 ? content.implicitWidth + 36 : 48
    hoverEnabled: true
    opacity: enabled || busy ? 1 : 0.5

    background: Rectangle {
        radius: 14
        color: button.primary ? (button.hovered ? "#F5CE5E" : Theme.accentColor)
                              : (button.hovered ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.1))
        border.color: button.primary ? "transparent" : Qt.rgba(1, 1, 1, 0.14)
    }
    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator {
                visible: button.busy
                running: visible
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
            }
            Image {
                visible: !button.busy
                source: button.iconSource
                sourceSize: Qt.size(22, 22)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: button.label.length > 0
                text: button.label
                color: button.primary ? Theme.desktopBgColor : Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 15
                font.weight: button.primary ? Font.Bold : Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
