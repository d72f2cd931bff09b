import QtQuick

// The placeholder of a WatchingCard: the same frame with blocks for the picture and the two text
// lines, under a light band that sweeps across.
Item {
    id: shimmer
    property int pictureHeight: Math.round(width * 9 / 16)
    implicitWidth: 260
    implicitHeight: pictureHeight + 10 + 16 + 6 + 12

    readonly property color blockColor: "#1C1C22"

    Item {
        anchors.fill: parent
        Rectangle { width: parent.width; height: shimmer.pictureHeight; radius: 10; color: shimmer.blockColor }
        Rectangle { y: shimmer.pictureHeight + 10; width: parent.width * 0.7; height: 16; radius: 4; color: shimmer.blockColor }
        Rectangle { y: shimmer.pictureHeight + 32; width: parent.width * 0.4; height: 12; radius: 4; color: shimmer.blockColor }
    }

    // The sweeping band, clipped to the card.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            id: band
            width: shimmer.width * 0.5
            height: shimmer.height
            opacity: 0.06
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: "white" }
                GradientStop { position: 1.0; color: "transparent" }
            }
            NumberAnimation on x {
                from: -band.width
                to: shimmer.width
                duration: 1300
                loops: Animation.Infinite
                running: shimmer.visible
            }
        }
    }
}
