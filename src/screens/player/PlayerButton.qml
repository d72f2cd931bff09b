import QtQuick
import QtQuick.Controls
import Velmora.Ui

// One round icon button of the player's controls with its label as a tooltip while the pointer
// is over it: above the button, or below it (tipBelow) for the buttons at the top edge.
AbstractButton {
    id: button
    property string iconName
    property string tip
    property bool tipBelow: false
    property int iconSize: 24
    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        radius: width / 2
        color: button.down ? Qt.rgba(1, 1, 1, 0.22) : (button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent")
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            source: "qrc:/Velmora/Ui/assets/img/player/" + button.iconName + ".svg"
            sourceSize: Qt.size(button.iconSize, button.iconSize)
        }
    }
    VelmoraToolTip {
        visible: button.hovered && button.tip.length > 0
        text: button.tip
        y: button.tipBelow ? button.height + 6 : -implicitHeight - 6
    }
}
