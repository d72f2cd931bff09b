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
            sourceComponent: isFrame ? framePage : path === "/splash" ? splashPage : path === "/auth" ? authPage : path === "/player" ? playerPage : windowPage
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
        id: authPage
        AuthScreen {
            id: authScreen
            router: app.router
            controller: app.frames.createAuthScreen(authScreen)
        }
    }
    Component {
        id: playerPage
        Loader {
            id: playerLoader
            // One player for the visit, made once from the route's argument when the page opens:
            // a binding would make another (with its own mpv) at every change of location, the
            // first already when the router reports the push it has just shown.
            property QtObject controller: null
            property bool opened: false
            Component.onCompleted: {
                controller = app.frames.createPlayerScreen(app.router.argument, playerLoader)
                opened = true
            }
            // Without its arguments the player has nothing to open: the stand-in page shows.
            sourceComponent: !opened ? null : controller ? playerScreen : windowPage
            Component {
                id: playerScreen
                PlayerScreen {
                    router: app.router
                    controller: playerLoader.controller
                }
            }
        }
    }
    Component {
        id: windowPage
        WindowPagePlaceholder { router: app.router }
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
