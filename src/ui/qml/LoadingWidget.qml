import QtQuick
import QtQuick.Controls

// A white disc with a spinning indicator in the accent colour, with an optional caption below.
Column {
    id: root
    property bool showCaption: false
    spacing: 16

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 50
        height: 50
        radius: 25
        color: "white"

        BusyIndicator {
            anchors.centerIn: parent
            width: 40
            height: 40
            running: root.visible
            palette.dark: Theme.blueColor
        }
    }

    Text {
        visible: root.showCaption
        anchors.horizontalCenter: parent.horizontalCenter
        text: "در حال دریافت اطلاعات"
        color: "white"
        font.family: Theme.dana
        font.pixelSize: 20
    }
}
