import QtQuick
import QtQuick.Controls

// A white disc with a spinning indicator in the accent colour, with an optional caption below.
// With showAfter (ms) the widget stays empty for that long: a wait that ends sooner shows no
// indicator flashing by, and nothing is drawn for it (each turn of the indicator is a frame).
Column {
    id: root
    property bool showCaption: false
    property int showAfter: 0
    property bool waited: showAfter <= 0
    spacing: 16

    Timer {
        interval: root.showAfter
        running: !root.waited && root.visible
        onTriggered: root.waited = true
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 50
        height: 50
        radius: 25
        color: "white"
        visible: root.waited

        BusyIndicator {
            anchors.centerIn: parent
            width: 40
            height: 40
            running: root.visible && root.waited
            palette.dark: Theme.blueColor
        }
    }

    Text {
        visible: root.showCaption && root.waited
        anchors.horizontalCenter: parent.horizontalCenter
        text: "در حال دریافت اطلاعات"
        color: "white"
        font.family: Theme.dana
        font.pixelSize: 20
    }
}
