import QtQuick
import Velmora.Ui

// Stands in for the main window frame until it is built: shows where the router is.
Rectangle {
    required property QtObject router
    color: Theme.desktopBgColor

    Column {
        anchors.centerIn: parent
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Velmora/Ui/assets/img/logo_dark.svg"
            sourceSize: Qt.size(240, 94)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: router.location
            color: Theme.desktopMutedColor
            font.family: Theme.dana
            font.pixelSize: 14
        }
    }
}
