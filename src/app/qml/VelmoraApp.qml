import QtQuick
import Velmora.Ui
import Velmora.Core

// The routed application: the page of the router's location on the page surface, with the
// snackbar host above every page.
Rectangle {
    id: app
    required property QtObject router
    required property QtObject splash
    required property QtObject frames
    color: Theme.backgroundColor

    Loader {
        anchors.fill: parent
        sourceComponent: app.router.location === "/splash" ? splashPage
                        : app.router.inFrame ? framePage : windowPage
    }

    Component {
        id: splashPage
        SplashScreen { splash: app.splash; router: app.router }
    }
    Component {
        id: framePage
        MainScreen {
            id: mainScreen
            router: app.router
            frame: app.frames.createMainFrame(mainScreen)
        }
    }
    Component {
        id: windowPage
        FramePlaceholder { router: app.router }
    }

    VelmoraSnackbarHost {
        messenger: Snackbar
    }

    Component.onCompleted: Snackbar.setAttached(true)
    Component.onDestruction: Snackbar.setAttached(false)
}
