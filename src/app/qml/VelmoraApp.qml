import QtQuick
import Velmora.Ui
import Velmora.Core

// The routed application: the page of the router's location on the page surface, with the
// snackbar host above every page.
Rectangle {
    id: app
    required property QtObject router
    required property QtObject splash
    color: Theme.backgroundColor

    Loader {
        anchors.fill: parent
        sourceComponent: app.router.location === "/splash" ? splashPage : framePage
    }

    Component {
        id: splashPage
        SplashScreen { splash: app.splash; router: app.router }
    }
    Component {
        id: framePage
        FramePlaceholder { router: app.router }
    }

    VelmoraSnackbarHost {
        messenger: Snackbar
    }

    Component.onCompleted: Snackbar.setAttached(true)
    Component.onDestruction: Snackbar.setAttached(false)
}
