import QtQuick
import Velmora.Screens

HomeScreen {
    id: screen
    property var argument
    required property QtObject frames
    controller: frames.createHomeScreen(screen)
}
