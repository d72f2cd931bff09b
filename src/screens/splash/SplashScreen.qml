import QtQuick
import Velmora.Ui
import Velmora.Core

// The first route: logo, loading indicator, version; the offline dialog when the start-up
// sequence failed, and the update prompt when a newer build is announced. What each state leads
// to is decided by the screen's controller.
Rectangle {
    id: screen
    required property QtObject splash
    required property QtObject controller
    required property QtObject router
    readonly property var st: splash.state

    color: "black"

    Connections {
        target: screen.controller
        function onNavigateRequested(path) { screen.router.go(path) }
        function onMessageRequested(text) { Snackbar.show(text) }
    }

    Image {
        anchors.centerIn: parent
        source: "qrc:/Velmora/Ui/assets/img/logo_dark.svg"
        sourceSize: Qt.size(360, 140)
    }

    // A usual start reaches the home page before the indicator would show.
    LoadingWidget {
        showAfter: 500
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: versionText.top
        anchors.bottomMargin: 48
        visible: st.kind === SplashState.SplashInitial || st.kind === SplashState.SplashLoading
    }

    Text {
        id: versionText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        text: Qt.application.version
        color: "white"
        font.family: Theme.dana
        font.pixelSize: 14
    }

    // The dialog and the overlay are built only when they show: most starts need neither.
    Loader {
        anchors.fill: parent
        active: st.kind === SplashState.SplashError
        sourceComponent: SplashOfflineDialog {
            onSupportRequested: screen.controller.openSupport()
            onDownloadsRequested: screen.controller.openDownloads()
            onRetryRequested: screen.controller.retry()
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.controller.overlayShown && st.kind === SplashState.SplashSuccess
        sourceComponent: SplashUpdateOverlay {
            splashState: screen.st
            onUpdateRequested: screen.splash.startAppUpdateDownload()
            onLaterRequested: screen.controller.later()
        }
    }

    // The start-up event goes at once: its requests are under way while the window draws its
    // first frame, this one.
    Component.onCompleted: screen.controller.start()
}
