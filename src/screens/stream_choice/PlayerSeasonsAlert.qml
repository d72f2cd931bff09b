import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects as Effects
import Velmora.Ui

// The player's episode chooser for a series: a blurred copy of the player behind it (a click on
// it closes the modal), a transparent barrier, a 200 ms fade. A tile closes the modal and reports
// the season, the episode's position and the version type through the controller's
// episodeSelected.
Popup {
    id: alert
    objectName: "playerSeasonsAlert"
    // StreamChoiceController made for the seasons modal.
    property QtObject controller: null
    // The item drawn blurred behind the modal (the player); none gives a dark veil.
    property Item backdrop: null

    function openWith(c) {
        alert.controller = c
        alert.open()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(720, parent.width - 48) : 720
    height: parent ? Math.round(parent.height * 0.8) : 560
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 24
    Overlay.modal: Item {
        // Qt Quick's software renderer draws no blur: there the page behind is dimmed instead.
        readonly property bool blurs: !!alert.backdrop && GraphicsInfo.api !== GraphicsInfo.Software
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45); visible: !parent.blurs }
        Effects.FastBlur {
            anchors.fill: parent
            visible: parent.blurs
            radius: 48
            source: ShaderEffectSource { sourceItem: alert.backdrop; live: false }
        }
    }
    background: Rectangle { color: Qt.rgba(0.08, 0.07, 0.09, 0.92); radius: 20 }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 200 } }
    onClosed: if (controller) controller.close()

    contentItem: Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Text {
            id: title
            anchors.top: parent.top
            anchors.left: parent.left
            text: alert.controller ? alert.controller.view.title : ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        IconButton {
            anchors.verticalCenter: title.verticalCenter
            anchors.right: parent.right
            iconName: "close"
            onClicked: alert.close()
        }
        StreamChoiceBody {
            anchors.top: title.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            controller: alert.controller
            onEpisodeChosen: (season, type, episode, position) => {
                const c = alert.controller
                alert.close()
                c.selectEpisode(season, position, type)
            }
        }
    }
}
