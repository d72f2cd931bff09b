import QtQuick
import QtQuick.Layouts

// Shows the messenger's current snackbar at the bottom of the window: black at 70 %, rounded,
// at most 40 high, a thin yellow bar, a warning icon and the message.
Item {
    id: host
    // The messenger (SnackbarController) to show.
    required property QtObject messenger
    property int displayMs: 4000

    anchors.fill: parent
    z: 1000

    Rectangle {
        id: bar
        visible: host.messenger.showing
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 8
        height: 40
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.7)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10
            Rectangle { width: 3; Layout.fillHeight: true; Layout.topMargin: 8; Layout.bottomMargin: 8; color: Theme.yellowColor; radius: 1 }
            Image { source: "qrc:/Velmora/Ui/assets/img/warning.svg"; sourceSize: Qt.size(20, 20) }
            Text {
                Layout.fillWidth: true
                text: host.messenger.current
                color: "white"
                font.family: Theme.dana
                font.pixelSize: 16
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Timer {
        id: timer
        interval: host.displayMs
        onTriggered: host.messenger.dismissCurrent()
    }

    Connections {
        target: host.messenger
        function onCurrentChanged() {
            if (host.messenger.showing)
                timer.restart()
            else
                timer.stop()
        }
    }
}
