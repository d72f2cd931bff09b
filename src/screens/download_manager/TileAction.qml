import QtQuick
import Velmora.Ui

// A round icon action of a download tile with its tooltip (after 400 ms).
Rectangle {
    id: action
    property string icon
    property string tip
    signal clicked()

    width: 36
    height: 36
    radius: 18
    color: area.containsMouse ? "#2A2A33" : "#1E1E25"
    Image {
        anchors.centerIn: parent
        source: action.icon
        sourceSize: Qt.size(20, 20)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: action.clicked()
    }
    VelmoraToolTip {
        visible: area.containsMouse
        text: action.tip
    }
}
