import QtQuick
import Velmora.Screens

CategoriesScreen {
    id: screen
    property var argument
    required property QtObject frames
    model: frames.createCategoriesScreen(screen)
}
