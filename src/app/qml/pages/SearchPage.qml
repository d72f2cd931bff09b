import QtQuick
import Velmora.Screens

SearchScreen {
    id: screen
    property var argument
    required property QtObject frames
    controller: frames.createSearchScreen(screen.argument, screen)
    bloc: controller.bloc
}
