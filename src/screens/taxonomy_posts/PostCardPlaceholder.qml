import QtQuick

// The stand-in of a title card while its page loads: a poster block and a title line that pulse.
Item {
    id: placeholder
    property int posterHeight: 214
    implicitWidth: 162
    implicitHeight: posterHeight + 8 + 14

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: placeholder.visible
        NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        width: parent.width
        height: placeholder.posterHeight
        radius: 12
        color: "#17171C"
        border.color: Qt.rgba(1, 1, 1, 0.05)
    }
    Rectangle {
        y: placeholder.posterHeight + 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 0.7
        height: 12
        radius: 6
        color: "#17171C"
    }
}
