import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Velmora.Ui

// A genre card: the name, centred on at most two lines, over the genre's picture darkened by an
// overlay, or over a diagonal gradient of its palette when it has no picture; a soft glow of the
// palette's accent in both cases. Nothing takes the place of a picture that fails. While the
// pointer is over it the card grows to 104 % and its border brightens (160 ms).
Item {
    id: card
    property string name
    property string backgroundUrl
    // {from, to, accent}
    property var colours
    signal clicked()

    readonly property bool hovered: hover.hovered
    scale: hovered ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

    Effects.RectangularGlow {
        anchors.fill: face
        glowRadius: 10
        spread: 0.1
        cornerRadius: face.radius + glowRadius
        color: card.colours.accent
        opacity: card.hovered ? 0.4 : 0.18
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 14
        color: "#16161B"

        RoundedGradient {
            anchors.fill: parent
            visible: card.backgroundUrl.length === 0
            radius: face.radius
            from: card.colours.from
            to: card.colours.to
        }
        NetworkImage {
            anchors.fill: parent
            visible: card.backgroundUrl.length > 0
            source: card.backgroundUrl
            radius: face.radius
            placeholderColor: "transparent"
        }
        Rectangle {
            anchors.fill: parent
            radius: face.radius
            color: "black"
            opacity: card.backgroundUrl.length > 0 ? 0.5 : 0.15
        }
        Text {
            anchors.fill: parent
            anchors.margins: 12
            text: card.name
            color: "white"
            font.family: Theme.dana
            font.pixelSize: 17
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: "transparent"
        border.width: 1
        border.color: card.hovered ? Qt.rgba(1, 1, 1, 0.45) : Qt.rgba(1, 1, 1, 0.1)
        Behavior on border.color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.clicked() }
}
