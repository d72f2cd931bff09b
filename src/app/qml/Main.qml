import QtQuick
import QtQuick.Window
import Velmora.Ui

// The root view: the loading view while the bootstrap runs, the error screen when it failed,
// and the application once everything is built.
Window {
    id: window
    required property QtObject bootstrap

    width: 1280
    height: 720
    visible: false
    title: "Velmora"
    color: Theme.windowColor

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Loader {
        anchors.fill: parent
        sourceComponent: window.bootstrap.failed ? errorScreen
                        : window.bootstrap.ready ? application : loadingScreen
    }

    Component {
        id: loadingScreen
        Rectangle {
            color: Theme.windowColor
            LoadingWidget {
                anchors.centerIn: parent
                showAfter: 500
            }
        }
    }

    Component {
        id: errorScreen
        Rectangle {
            color: Theme.windowColor
            Text {
                objectName: "bootstrapError"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                font.family: Theme.dana
                font.pixelSize: 14
                text: "خطا در اجرای برنامه:\n" + window.bootstrap.errorText
            }
        }
    }

    Component {
        id: application
        VelmoraApp {
            router: window.bootstrap.router
            splash: window.bootstrap.splash
            frames: window.bootstrap
        }
    }
}
