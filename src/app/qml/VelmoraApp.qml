import QtQuick
import Velmora.Ui
import Velmora.Core

// The routed application. Until the start-up flow is wired in, it keeps showing the loading view
// on the page surface.
Rectangle {
    color: Theme.backgroundColor

    LoadingWidget {
        anchors.centerIn: parent
    }

    VelmoraSnackbarHost {
        messenger: Snackbar
    }

    Component.onCompleted: Snackbar.setAttached(true)
    Component.onDestruction: Snackbar.setAttached(false)
}
