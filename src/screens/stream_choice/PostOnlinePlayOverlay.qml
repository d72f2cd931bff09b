import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The title page's online-play chooser: a modal sheet at the bottom centre (at most 720 wide,
// 88 % of the window high) over a 55 % black barrier, entering in 280 ms with a fade and a slide
// up. "پخش" and the episode tiles pass the media access gate ("پخش آنلاین") and close the sheet
// with the PlayerArgs to play (`chosen`); the close button and a click outside close it with
// nothing. `accessRefused` hands the gate's answer to the page, whose dialog asks.
Popup {
    id: overlay
    objectName: "postOnlinePlayOverlay"
    // StreamChoiceController of this opening; closed with the sheet.
    property QtObject controller: null
    // MediaAccessGuard.
    property QtObject guard: null
    signal chosen(var args)
    signal accessRefused(var answer)

    function openWith(c) {
        overlay.controller = c
        overlay.open()
    }

    function play(args) {
        // A file without a link or a title without its record: nothing to play.
        if (args === undefined || args === null)
            return
        overlay.close()
        overlay.chosen(args)
    }

    function passGate() {
        const answer = overlay.guard.check("پخش آنلاین")
        if (!answer.granted)
            overlay.accessRefused(answer)
        return answer.granted
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(720, parent ? parent.width : 720)
    height: parent ? Math.round(parent.height * 0.88) : 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    padding: 24
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle {
        color: Theme.backgroundColor
        radius: 20
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
    }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 280; easing.type: Easing.OutCubic }
            NumberAnimation {
                property: "y"
                from: overlay.parent.height - overlay.height * 0.92
                to: overlay.parent.height - overlay.height
                duration: 280
                easing.type: Easing.OutCubic
            }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 160 } }
    onClosed: if (controller) controller.close()

    contentItem: Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Text {
            id: title
            objectName: "postOnlinePlayTitle"
            anchors.top: parent.top
            anchors.left: parent.left
            text: overlay.controller ? overlay.controller.view.title : ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        IconButton {
            objectName: "postOnlinePlayClose"
            anchors.verticalCenter: title.verticalCenter
            anchors.right: parent.right
            iconName: "close"
            onClicked: overlay.close()
        }

        StreamChoiceBody {
            anchors.top: title.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            controller: overlay.controller
            onFilmChosen: (type, position) => {
                if (overlay.passGate())
                    overlay.play(overlay.controller.filmArgs(type, position))
            }
            onEpisodeChosen: (season, type, episode, position) => {
                if (overlay.passGate())
                    overlay.play(overlay.controller.episodeArgs(season, type, episode))
            }
        }
    }
}
