import QtQuick
import Velmora.Ui
import Velmora.Core

// The first route: logo, loading indicator, version; the offline dialog when the start-up
// sequence failed, and the update prompt when a newer build is announced.
Rectangle {
    id: screen
    required property QtObject splash
    required property QtObject router
    property bool overlayShown: false
    readonly property var st: splash.state
    readonly property bool isSuccess: st.kind === SplashState.SplashSuccess

    color: "black"

    function goMain() {
        router.go("/main")
        splash.notifyMainShown()
    }

    function react() {
        if (st.kind === SplashState.SplashSuccess) {
            const d = st.download
            if (d.kind === UpdateDownloadState.UpdateDownloadReady) {
                const failure = splash.openInstallerAndExit(d.path)
                if (failure.length > 0) {
                    Snackbar.show(failure)
                    splash.resetAppUpdateDownload()
                }
            } else if (d.kind === UpdateDownloadState.UpdateDownloadError) {
                Snackbar.show(d.message)
                splash.resetAppUpdateDownload()
            } else if (st.updateAvailable) {
                overlayShown = true
            } else {
                goMain()
            }
        } else if (st.kind === SplashState.SplashError) {
            overlayShown = false
        }
    }

    Connections {
        target: screen.splash
        function onStateChanged() { screen.react() }
    }

    Image {
        anchors.centerIn: parent
        source: "qrc:/Velmora/Ui/assets/img/logo_dark.svg"
        sourceSize: Qt.size(360, 140)
    }

    LoadingWidget {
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

    SplashOfflineDialog {
        anchors.fill: parent
        visible: st.kind === SplashState.SplashError
        onSupportRequested: {
            const url = screen.splash.supportUrl()
            if (url.toString().length > 0)
                screen.splash.openSupport()
        }
        onDownloadsRequested: screen.router.go("/download-manager")
    }

    SplashUpdateOverlay {
        anchors.fill: parent
        visible: screen.overlayShown && screen.isSuccess
        splashState: st
        onUpdateRequested: screen.splash.startAppUpdateDownload()
        onLaterRequested: {
            if (st.updateRequired)
                return
            screen.overlayShown = false
            screen.splash.resetAppUpdateDownload()
            screen.goMain()
        }
    }

    // Sends the start-up event once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: screen.splash.getStartupData()
    }
}
