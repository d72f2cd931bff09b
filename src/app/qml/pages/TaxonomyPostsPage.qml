import QtQuick
import Velmora.Screens

TaxonomyPostsScreen {
    id: screen
    property var argument
    required property QtObject frames
    bloc: frames.createTaxonomyPostsBloc(screen.argument, screen)
}
