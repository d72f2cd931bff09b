import QtQuick
import Velmora.Screens

// `kind`: "movies" or "series".
Top250Screen {
    id: screen
    property var argument
    required property QtObject frames
    required property string kind
    bloc: frames.createTop250Bloc(screen.kind, screen)
}
