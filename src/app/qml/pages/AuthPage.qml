import QtQuick
import Velmora.Screens

AuthScreen {
    id: screen
    required property QtObject frames
    controller: frames.createAuthScreen(screen)
}
