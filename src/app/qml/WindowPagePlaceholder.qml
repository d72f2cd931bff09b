import QtQuick
import Velmora.Ui

// Stands in for a full-window page (the player) until its screen is built: its placeholder
// title when the argument is missing, otherwise where the router is.
Rectangle {
    id: page
    required property QtObject router
    color: Theme.desktopBgColor

    VelmoraBackButton {
        // The line's start: the top right corner in this mirrored layout.
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        router: page.router
    }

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
            text: router.placeholderTitle.length > 0 ? router.placeholderTitle : router.location
            color: Theme.desktopMutedColor
            font.family: Theme.dana
            font.pixelSize: 16
            font.weight: Font.Medium
        }
    }
}
