import QtQuick
import QtQuick.Controls
import Velmora.Ui
import Velmora.Player

// The full-window player: the video, a back button that saves the progress before leaving, the
// resume question, the buffering spinner and the message shown when nothing can be played. The
// control bar, the menus and the settings panel bind to the same controller.
Rectangle {
    id: screen
    required property QtObject router
    required property QtObject controller
    color: "#050507"
    focus: true

    MpvVideoItem {
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        player: screen.controller ? screen.controller.engine : null
        visible: screen.controller && screen.controller.errorMessage.length === 0
    }

    MouseArea {
        anchors.fill: parent
        enabled: screen.controller && !screen.controller.resumeQuestion
        onClicked: { screen.forceActiveFocus(); screen.controller.playOrPause() }
    }

    // Back: the top-left corner of the player (its controls are laid out left to right).
    RoundButton {
        id: back
        objectName: "playerBack"
        LayoutMirroring.enabled: false
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 20
        width: 44
        height: 44
        text: "\u2192"
        font.pixelSize: 22
        onClicked: screen.controller.leave()
        VelmoraToolTip {
            visible: back.hovered
            text: "بازگشت"
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.controller && screen.controller.buffering && screen.controller.errorMessage.length === 0
        visible: running
    }

    // Nothing to play: the reason and a way out.
    Column {
        objectName: "playerError"
        anchors.centerIn: parent
        spacing: 18
        visible: screen.controller && screen.controller.errorMessage.length > 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(screen.width - 80, 560)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: screen.controller ? screen.controller.errorMessage : ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 18
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "بازگشت"
            font.family: Theme.dana
            onClicked: screen.controller.leave()
        }
    }

    // The resume question; a tap outside answers "from the start".
    Popup {
        id: resume
        objectName: "resumeQuestion"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: screen.controller && screen.controller.resumeQuestion
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (screen.controller && screen.controller.resumeQuestion) screen.controller.answerResume(false)
        padding: 24
        background: Rectangle { color: Theme.dialogColor; radius: 14 }
        contentItem: Column {
            spacing: 20
            Text {
                width: 420
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "قبلا در حال تماشای این ویدئو بوده‌اید. آیا ادامه می‌دهید؟"
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 16
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    objectName: "resumeYes"
                    text: "پخش از ادامه"
                    font.family: Theme.dana
                    onClicked: screen.controller.answerResume(true)
                }
                Button {
                    objectName: "resumeNo"
                    text: "پخش از ابتدا"
                    font.family: Theme.dana
                    onClicked: screen.controller.answerResume(false)
                }
            }
        }
    }

    Keys.onSpacePressed: controller.playOrPause()
    Keys.onEscapePressed: controller.leave()

    Connections {
        target: screen.controller
        function onLeaveReady() { screen.router.pop() }
    }
    Component.onDestruction: if (screen.controller) screen.controller.close()
}
