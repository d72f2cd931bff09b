import QtQuick
import Velmora.Ui
import Velmora.Core
import Velmora.Screens

// The routed application: the page of the router's location on the page surface, with the
// snackbar host above every page.
Rectangle {
    id: app
    required property QtObject router
    required property QtObject splash
    required property QtObject frames
    color: Theme.backgroundColor

    // One view per entry of the router's root stack; only the top one shows. Entries below it
    // stay alive, so a frame covered by a window page (the player) comes back as it was left.
    Repeater {
        model: app.router.rootEntries
        delegate: Loader {
            required property int index
            required property bool isFrame
            required property string path
            width: app.width
            height: app.height
            visible: index === app.router.rootEntries.count - 1
            enabled: visible
            // The sign-in screen and the player are compiled on their first visit.
            readonly property string file: path === "/auth" ? "pages/AuthPage.qml" : path === "/player" ? "pages/PlayerPage.qml" : ""
            sourceComponent: file.length > 0 ? null : isFrame ? framePage : path === "/splash" ? splashPage : windowPage
            property string loadedFile
            function loadFile() {
                if (file.length > 0 && file !== loadedFile) {
                    loadedFile = file
                    setSource(Qt.resolvedUrl(file), { router: app.router, frames: app.frames })
                }
            }
            onFileChanged: loadFile()
            Component.onCompleted: loadFile()
        }
    }

    Component {
        id: splashPage
        SplashScreen {
            id: splashScreen
            splash: app.splash
            router: app.router
            controller: app.frames.createSplashScreen(splashScreen)
        }
    }
    Component {
        id: framePage
        MainScreen {
            id: mainScreen
            router: app.router
            frame: app.frames.createMainFrame(mainScreen)
            pages: framePages
        }
    }
    Component {
        id: windowPage
        WindowPagePlaceholder { router: app.router }
    }

    // A while after the frame first shows, the title page and the player compile in the
    // background, so that neither a title's page nor a stream's first picture waits for them.
    property var prepared: []
    Timer {
        interval: 1500
        running: app.router.inFrame && app.prepared.length === 0
        onTriggered: app.prepared = ["pages/PostDetailsPage.qml", "pages/PlayerPage.qml"].map(
            file => Qt.createComponent(Qt.resolvedUrl(file), Component.Asynchronous))
    }

    FramePages {
        id: framePages
        router: app.router
        frames: app.frames
    }

    VelmoraSnackbarHost {
        messenger: Snackbar
    }

    Component.onCompleted: Snackbar.setAttached(true)
    Component.onDestruction: Snackbar.setAttached(false)
}
