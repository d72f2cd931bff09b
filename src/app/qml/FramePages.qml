import QtQuick
import Velmora.Screens

// The views of the frame's pages, by path. To add a page: declare its Component below (its root
// declares `property var argument`, the page's route argument, and gets its state holder from
// `frames`, the bootstrap's factory, owned by the view), and name it in componentFor.
QtObject {
    id: pages
    required property QtObject router
    required property QtObject frames

    function componentFor(path) {
        switch (path) {
        case "/main": return home
        default: return null
        }
    }

    readonly property Component home: Component {
        HomeScreen {
            id: homeScreen
            property var argument
            router: pages.router
            controller: pages.frames.createHomeScreen(homeScreen)
        }
    }
}
