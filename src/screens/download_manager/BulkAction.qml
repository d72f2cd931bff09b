import QtQuick
import Velmora.Ui

// A text action of the bulk row: highlighted while its mode is on, red for deletions.
Rectangle {
    id: action
    property string text
    property bool highlighted: false
    property bool danger: false
    signal clicked()

    height: 34
    width: label.implicitWidth + 28
    radius: 17
    opacity: enabled ? 1 : 0.4
    color: highlighted ? Qt.rgba(0.93, 0.75, 0.26, 0.18) : (area.containsMouse ? "#24242B" : "transparent")
    border.color: highlighted ? Theme.accentColor : Theme.desktopSidebarBorderColor

    Text {
        id: label
        anchors.centerIn: parent
        text: action.text
        color: action.danger ? Theme.redColor : (action.highlighted ? Theme.accentColor : Theme.desktopInkColor)
        font.family: Theme.dana
        font.pixelSize: 13
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: action.clicked()
    }
}
