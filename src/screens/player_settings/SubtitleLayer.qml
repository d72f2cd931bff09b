import QtQuick
import Velmora.Ui

// The player's own subtitles over the whole video: the current lines (blank ones dropped, each
// trimmed, each laid out with its own base direction so Persian punctuation, brackets, Latin words
// and digits sit where a reader expects them), centred at the bottom, in the chosen colour, font
// and size with a 3-pixel black outline and the chosen background behind the glyphs, scaled by the
// view's area; lifted over the controls while they show (220 ms). Never takes pointer input.
Item {
    id: subtitles
    objectName: "subtitleLayer"
    // PlayerSettings.
    required property QtObject settings
    // The player's current subtitle text ("\n" between lines).
    property string text: ""
    property bool controlsVisible: false
    property bool locked: false

    readonly property var lines: settings ? settings.displayLines(text) : []
    readonly property real textScale: settings ? settings.textScale(width, height) : 1
    // Re-read when the margin changes (settings.margin is part of the binding).
    readonly property real bottomDistance: settings && settings.margin >= 0
        ? settings.bottomDistance(controlsVisible, locked) : 0

    enabled: false

    Column {
        id: block
        objectName: "subtitleBlock"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: subtitles.bottomDistance
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        width: parent.width * 0.9
        spacing: 2
        visible: subtitles.lines.length > 0

        Repeater {
            model: subtitles.lines
            delegate: Item {
                required property string modelData
                width: block.width
                height: line.height
                // The background behind this line's glyphs.
                Rectangle {
                    anchors.centerIn: line
                    width: line.width + 12 * subtitles.textScale
                    height: line.height
                    color: subtitles.settings.backgroundColor
                    radius: 3
                }
                StrokeText {
                    id: line
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, block.width)
                    height: implicitHeight
                    text: parent.modelData
                    color: subtitles.settings.textColor
                    font.family: subtitles.settings.fontFamily
                    font.pixelSize: subtitles.settings.fontPixelSize
                    font.weight: Font.Medium
                    textScale: subtitles.textScale
                }
            }
        }
    }
}
