import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Velmora.Ui
import Velmora.Player
import Velmora.Screens

// The full-window player, bottom to top: the video (placed by the picture mode), the subtitle
// layer, a tap area over everything, the control overlay (header, label line, bottom bar), the
// settings panel sliding in from the right, the unlock button while locked and the spinner; the
// message shown when nothing can be played and the resume question. The controls are laid out
// left to right; every rule is in the controller, its PlayerControls and its PlayerSettings.
Rectangle {
    id: screen
    required property QtObject router
    required property QtObject controller
    readonly property QtObject controls: controller ? controller.controls : null
    readonly property QtObject settings: controller ? controller.settings : null
    readonly property bool failed: controller !== null && controller.errorMessage.length > 0
    readonly property bool locked: controls !== null && controls.locked
    readonly property bool controlsShown: controls !== null && controls.controlsVisible && !locked
    readonly property int cursor: controls && controls.cursorVisible ? Qt.ArrowCursor : Qt.BlankCursor
    color: "#050507"
    focus: true
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // Any pointer movement over the player, its controls included.
    HoverHandler {
        cursorShape: screen.cursor
        onPointChanged: if (screen.controls) screen.controls.pointerAt(point.scenePosition.x, point.scenePosition.y)
    }

    // 1. The video, placed by the picture mode; black around it.
    Item {
        id: videoArea
        anchors.fill: parent
        clip: true
        MpvVideoItem {
            id: video
            objectName: "playerVideo"
            readonly property rect place: screen.controls && screen.controls.pictureMode >= 0 && screen.controller.videoAspect >= 0
                ? screen.controls.pictureRect(videoArea.width, videoArea.height)
                : Qt.rect(0, 0, videoArea.width, videoArea.height)
            x: place.x
            y: place.y
            width: place.width
            height: place.height
            player: screen.controller ? screen.controller.engine : null
            visible: !screen.failed
        }
    }

    // 2. The subtitles drawn by the application (bitmap tracks are drawn by mpv into the video).
    SubtitleLayer {
        anchors.fill: parent
        visible: !screen.failed && screen.settings !== null
        settings: screen.settings
        text: screen.controller ? screen.controller.subtitleText : ""
        controlsVisible: screen.controlsShown
        locked: screen.locked
    }

    // A tap gives the player the keys and plays or pauses; a double tap turns full screen on or
    // off; the middle button turns full screen on or off.
    component TapArea: MouseArea {
        acceptedButtons: Qt.LeftButton | Qt.MiddleButton
        cursorShape: screen.cursor
        enabled: screen.controls !== null && !screen.controller.resumeQuestion
        onPressed: mouse => {
            screen.forceActiveFocus()
            if (mouse.button === Qt.MiddleButton)
                screen.controls.toggleFullScreen()
        }
        onClicked: mouse => { if (mouse.button === Qt.LeftButton) singleTap.restart() }
        onDoubleClicked: mouse => {
            if (mouse.button !== Qt.LeftButton)
                return
            singleTap.stop()
            screen.controls.doubleTap()
        }
    }
    Timer {
        id: singleTap
        interval: 220
        onTriggered: screen.controls.togglePlayPause()
    }

    // 3. The tap area over the whole player.
    TapArea { anchors.fill: parent }

    // 4. The control overlay: fades in 220 ms, takes no pointer input while hidden, never focus.
    Item {
        id: overlay
        objectName: "playerControls"
        anchors.fill: parent
        visible: screen.controls !== null && !screen.locked && opacity > 0
        opacity: screen.controlsShown ? 1 : 0
        enabled: screen.controlsShown
        Behavior on opacity { NumberAnimation { duration: 220 } }

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 150
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 210
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
            }
        }

        // The middle, between the header and the bottom bar.
        TapArea {
            anchors.top: header.bottom
            anchors.bottom: bottomBar.top
            width: parent.width
        }

        // Header: back, the Latin title and the season and episode line.
        Item {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 96
            PlayerButton {
                id: back
                objectName: "playerBack"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 20
                width: 44
                height: 44
                iconName: "player_back"
                iconSize: 26
                tip: "بازگشت"
                tipBelow: true
                onClicked: screen.controller.leave()
            }
            Column {
                anchors.left: back.right
                anchors.leftMargin: 14
                anchors.verticalCenter: back.verticalCenter
                spacing: 2
                Text {
                    objectName: "playerTitle"
                    text: screen.controller ? screen.controller.title : ""
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "playerEpisodeLine"
                    visible: text.length > 0
                    text: screen.controller ? screen.controller.episodeLine : ""
                    color: "#C8C8D0"
                    font.family: Theme.dana
                    font.pixelSize: 14
                }
            }
        }

        // The picture mode just chosen, else the time just sought to.
        Text {
            objectName: "playerLabel"
            anchors.top: header.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text.length > 0
            text: screen.controls ? screen.controls.label : ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 22
            font.weight: Font.Bold
            style: Text.Outline
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }

        Column {
            id: bottomBar
            objectName: "playerBottomBar"
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottomMargin: 14
            spacing: 6

            // "پخش قسمت بعد" in an episode's last minutes.
            Item {
                width: parent.width
                height: nextEpisode.height
                visible: screen.controls !== null && screen.controls.nextEpisodeShown
                AbstractButton {
                    id: nextEpisode
                    objectName: "playerNextEpisode"
                    anchors.right: parent.right
                    implicitWidth: nextText.implicitWidth + 36
                    implicitHeight: 40
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    onClicked: screen.controller.playNextEpisode()
                    background: Rectangle { radius: 10; color: nextEpisode.hovered ? "#F0F0F4" : "#DADAE0" }
                    contentItem: Text {
                        id: nextText
                        text: "پخش قسمت بعد"
                        color: "#101014"
                        font.family: Theme.dana
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            // Position, the progress bar (hover time above it), duration.
            Row {
                width: parent.width
                spacing: 14
                Text {
                    id: positionText
                    objectName: "playerPosition"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.controls ? screen.controls.positionText : ""
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                }
                Item {
                    id: progress
                    objectName: "playerProgress"
                    width: parent.width - positionText.width - durationText.width - 2 * parent.spacing
                    height: 24
                    readonly property bool hovered: progressMouse.containsMouse || progressMouse.pressed
                    Rectangle {
                        id: track
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: progress.hovered ? 7 : 4
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.25)
                        Behavior on height { NumberAnimation { duration: 120 } }
                        Rectangle {
                            width: parent.width * (screen.controls ? screen.controls.progressFraction : 0)
                            height: parent.height
                            radius: parent.radius
                            color: Theme.blueColor
                        }
                    }
                    Rectangle {
                        width: 12
                        height: 12
                        radius: 6
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.width * (screen.controls ? screen.controls.progressFraction : 0) - 6
                        color: "white"
                        visible: progress.hovered
                    }
                    // The hover point: a thin marker and the time there.
                    Rectangle {
                        x: progressMouse.mouseX
                        width: 2
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        visible: progressMouse.containsMouse
                    }
                    Rectangle {
                        objectName: "playerHoverTime"
                        visible: progressMouse.containsMouse
                        x: Math.max(0, Math.min(progress.width - width, progressMouse.mouseX - width / 2))
                        y: -height - 6
                        width: hoverText.implicitWidth + 14
                        height: hoverText.implicitHeight + 6
                        radius: 5
                        color: Theme.dialogColor
                        Text {
                            id: hoverText
                            anchors.centerIn: parent
                            text: screen.controls && progress.width > 0 ? screen.controls.hoverTime(progressMouse.mouseX / progress.width) : ""
                            color: "white"
                            font.family: Theme.dana
                            font.pixelSize: 12
                        }
                    }
                    MouseArea {
                        id: progressMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: screen.cursor
                        onPressed: mouse => screen.controls.seekToFraction(mouse.x / width)
                        onPositionChanged: mouse => { if (pressed) screen.controls.seekToFraction(mouse.x / width) }
                    }
                }
                Text {
                    id: durationText
                    objectName: "playerDuration"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.controls ? screen.controls.durationText : ""
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                }
            }

            // The three button groups.
            Item {
                width: parent.width
                height: 44

                Row {
                    objectName: "playerLeftButtons"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    PlayerButton {
                        objectName: "playerLock"
                        iconName: "player_lock"
                        tip: "قفل"
                        onClicked: screen.controls.toggleLock()
                    }
                    PlayerButton {
                        objectName: "playerPictureMode"
                        iconName: "player_picture_mode"
                        tip: "حالت تصویر"
                        onClicked: screen.controls.nextPictureMode()
                    }
                    PlayerButton {
                        objectName: "playerVolume"
                        iconName: screen.controller && screen.controller.volume > 0 ? "player_volume" : "player_volume_off"
                        tip: "صدا"
                        onClicked: screen.controls.toggleMute()
                    }
                    // The volume slider, 120 wide.
                    Item {
                        objectName: "playerVolumeSlider"
                        width: 120
                        height: 40
                        Rectangle {
                            x: 8
                            width: 104
                            height: 4
                            radius: 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: Qt.rgba(1, 1, 1, 0.25)
                            Rectangle {
                                width: parent.width * (screen.controls ? screen.controls.volumeFraction : 0)
                                height: parent.height
                                radius: 2
                                color: "white"
                            }
                            Rectangle {
                                width: 12
                                height: 12
                                radius: 6
                                anchors.verticalCenter: parent.verticalCenter
                                x: parent.width * (screen.controls ? screen.controls.volumeFraction : 0) - 6
                                color: "white"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: screen.cursor
                            onPressed: mouse => screen.controls.setVolumeAt(mouse.x)
                            onPositionChanged: mouse => { if (pressed) screen.controls.setVolumeAt(mouse.x) }
                        }
                    }
                    PlayerButton {
                        objectName: "playerNext"
                        visible: screen.controls !== null && screen.controls.seriesButtonsShown
                        enabled: screen.controller !== null && screen.controller.hasNextEpisode
                        opacity: enabled ? 1 : 0.4
                        iconName: "player_next"
                        tip: "قسمت بعد"
                        onClicked: screen.controller.playNextEpisode()
                    }
                }

                Row {
                    objectName: "playerCentreButtons"
                    anchors.centerIn: parent
                    spacing: 14
                    PlayerButton {
                        objectName: "playerBack10"
                        iconName: "player_back10"
                        iconSize: 28
                        tip: "۱۰ ثانیه عقب | ←"
                        onClicked: screen.controls.skipBack()
                    }
                    PlayerButton {
                        objectName: "playerPlayPause"
                        width: 48
                        height: 48
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: screen.controller && screen.controller.playing ? "player_pause" : "player_play"
                        iconSize: 30
                        tip: screen.controls ? screen.controls.playTooltip : ""
                        onClicked: screen.controls.togglePlayPause()
                    }
                    PlayerButton {
                        objectName: "playerForward10"
                        iconName: "player_forward10"
                        iconSize: 28
                        tip: "۱۰ ثانیه جلو | →"
                        onClicked: screen.controls.skipForward()
                    }
                }

                Row {
                    objectName: "playerRightButtons"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    PlayerButton {
                        objectName: "playerEpisodes"
                        visible: screen.controls !== null && screen.controls.seriesButtonsShown
                        iconName: "player_episodes"
                        tip: "قسمت ها"
                        onClicked: seasons.openWith(screen.controller.createSeasonsModal())
                    }
                    PlayerButton {
                        id: speedButton
                        objectName: "playerSpeed"
                        iconName: "player_speed"
                        tip: "سرعت"
                        onClicked: screen.openMenu("speed", speedButton)
                    }
                    PlayerButton {
                        id: subtitleButton
                        objectName: "playerSubtitles"
                        visible: screen.controls !== null && screen.controls.subtitleButtonShown
                        iconName: "player_subtitles"
                        tip: "زیرنویس"
                        onClicked: screen.openMenu("subtitles", subtitleButton)
                    }
                    PlayerButton {
                        id: audioButton
                        objectName: "playerAudio"
                        visible: screen.controls !== null && screen.controls.audioButtonShown
                        iconName: "player_audio"
                        tip: "دوبله"
                        onClicked: screen.openMenu("audio", audioButton)
                    }
                    PlayerButton {
                        id: qualityButton
                        objectName: "playerQuality"
                        visible: screen.controls !== null && screen.controls.qualityButtonShown
                        iconName: "player_quality"
                        tip: "کیفیت"
                        onClicked: screen.openMenu("quality", qualityButton)
                        // The playing file's quality code.
                        Rectangle {
                            objectName: "playerQualityBadge"
                            visible: screen.controller !== null && screen.controller.qualityCode.length > 0
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: -8
                            width: badgeText.implicitWidth + 8
                            height: badgeText.implicitHeight + 2
                            radius: 4
                            color: Theme.blueColor
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: screen.controller ? screen.controller.qualityCode : ""
                                color: "#06121A"
                                font.family: Theme.dana
                                font.pixelSize: 9
                                font.weight: Font.Bold
                            }
                        }
                    }
                    PlayerButton {
                        objectName: "playerSettings"
                        iconName: "player_settings_outline"
                        tip: "تنظیمات"
                        onClicked: screen.controls.toggleSettings()
                    }
                    PlayerButton {
                        objectName: "playerFullScreen"
                        iconName: screen.controls && screen.controls.fullScreen ? "player_fullscreen_exit" : "player_fullscreen"
                        tip: screen.controls ? screen.controls.fullScreenTooltip : ""
                        onClicked: screen.controls.toggleFullScreen()
                    }
                }
            }
        }
    }

    // 5. The settings panel, 433 wide, sliding in from the right edge in 280 ms.
    PlayerSettingsPanel {
        id: settingsPanel
        readonly property bool open: screen.controls !== null && screen.controls.settingsOpen
        settings: screen.settings
        height: parent.height
        x: open ? parent.width - width : parent.width
        visible: screen.settings !== null && x < parent.width
        Behavior on x { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
        onCloseRequested: screen.controls.toggleSettings()
    }

    // 6. While locked: the unlock button alone, at the top-left corner.
    PlayerButton {
        objectName: "playerUnlock"
        visible: screen.locked
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        width: 48
        height: 48
        iconName: "player_unlock"
        iconSize: 26
        tip: "باز کردن قفل"
        tipBelow: true
        background: Rectangle { radius: 24; color: Qt.rgba(0, 0, 0, 0.55) }
        onClicked: screen.controls.toggleLock()
    }

    // 7. While buffering (past a short wait): a spinner.
    BusyIndicator {
        anchors.centerIn: parent
        running: screen.controls !== null && screen.controls.spinnerShown && !screen.failed
        visible: running
    }

    // Nothing to play: the reason and a way out.
    Column {
        objectName: "playerError"
        anchors.centerIn: parent
        spacing: 18
        visible: screen.failed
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

    PlayerMenu {
        id: menu
        controls: screen.controls
    }
    // The keys come back to the player when a menu or the seasons modal closes.
    Connections {
        target: menu
        function onClosed() { screen.forceActiveFocus() }
    }
    Connections {
        target: seasons
        function onClosed() { screen.forceActiveFocus() }
    }
    function openMenu(name, button) {
        menu.anchorItem = button
        screen.controls.openMenu(name)
    }

    FileDialog {
        id: subtitleFile
        title: "بارگذاری زیرنویس"
        currentFolder: screen.controls ? screen.controls.subtitleFolder() : ""
        nameFilters: ["SRT, ASS, VTT (*.srt *.ass *.ssa *.vtt *.sub)", "همه فایل ها (*)"]
        onAccepted: {
            screen.controller.loadSubtitleFile(selectedFile.toString())
            screen.forceActiveFocus()
        }
        onRejected: screen.forceActiveFocus()
    }
    Connections {
        target: screen.controls
        function onSubtitleFileRequested() { subtitleFile.open() }
    }

    PlayerSeasonsAlert {
        id: seasons
        backdrop: videoArea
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

    // Full screen follows the controls' state; leaving the player leaves it.
    readonly property bool fullScreen: controls !== null && controls.fullScreen
    onFullScreenChanged: {
        const w = Window.window
        if (!w)
            return
        if (fullScreen)
            w.showFullScreen()
        else
            w.showNormal()
    }

    Keys.onPressed: event => {
        if (screen.controls && screen.controls.key(event.key))
            event.accepted = true
    }
    // Escape leaves the player, unless it is meant for the file chooser over it.
    Keys.onEscapePressed: if (!subtitleFile.visible) controller.leave()

    Connections {
        target: screen.controller
        function onLeaveReady() {
            subtitleFile.close()
            seasons.close()
            screen.router.pop()
        }
    }
    Component.onCompleted: screen.forceActiveFocus()
    Component.onDestruction: {
        if (screen.fullScreen && Window.window)
            Window.window.showNormal()
        if (screen.controller)
            screen.controller.close()
    }
}
