import QtQuick
import QtQuick.Controls

// A round button holding one of the choosers' icons (chevrons, close).
AbstractButton {
    id: button
    property string iconName
    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    background: Rectangle { radius: 18; color: button.hovered ? "#2E2E34" : "#232328" }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            source: "qrc:/Velmora/Screens/stream_choice/img/" + button.iconName + ".svg"
            sourceSize: Qt.size(18, 18)
        }
    }
}
