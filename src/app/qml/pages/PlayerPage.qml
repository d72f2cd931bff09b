import QtQuick
import Velmora.Screens
import Velmora

// One player for the visit, made once from the route's argument when the page opens: a binding
// would make another (with its own mpv) at every change of location, the first already when the
// router reports the push it has just shown. Without its arguments the player has nothing to
// open: the stand-in page shows.
Loader {
    id: page
    required property QtObject router
    required property QtObject frames
    property QtObject controller: null
    property bool opened: false
    Component.onCompleted: {
        controller = frames.createPlayerScreen(router.argument, page)
        opened = true
    }
    sourceComponent: !opened ? null : controller ? playerScreen : standIn
    Component {
        id: playerScreen
        PlayerScreen {
            router: page.router
            controller: page.controller
        }
    }
    Component {
        id: standIn
        WindowPagePlaceholder { router: page.router }
    }
}
