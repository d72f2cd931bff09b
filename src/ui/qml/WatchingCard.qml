import QtQuick
import Velmora.Core

// A title in progress (a PlayStatus): its wide picture with a play mark and the progress bar
// along the bottom, filled from the reading start; under it the title and the remaining time.
// A click opens the title page through `router`.
Item {
    id: card
    // The PlayStatus record.
    property var playStatus
    property QtObject router: null
    // The colour around the card, which rounds the picture's corners.
    property color surroundColor: Theme.desktopBgColor
    property int pictureHeight: Math.round(width * 9 / 16)

    readonly property var texts: Cards.watching(playStatus)

    implicitWidth: 260
    implicitHeight: pictureHeight + 10 + title.height + (remaining.visible ? remaining.height + 2 : 0)

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: if (card.router) card.router.push("/post-details", card.texts.post)
    }

    Rectangle {
        id: picture
        width: card.width
        height: card.pictureHeight
        color: "#17171C"

        NetworkImage {
            anchors.fill: parent
            visible: card.texts.picture.length > 0
            source: card.texts.picture
            placeholderColor: "#24242B"
        }

        // The play mark.
        Rectangle {
            anchors.centerIn: parent
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(1, 1, 1, 0.85)
            Image {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 1
                source: "qrc:/Velmora/Ui/assets/img/play_circle_inner.svg"
                sourceSize: Qt.size(28, 28)
            }
        }

        // The progress bar, filled from the reading start.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 4
            color: Qt.rgba(1, 1, 1, 0.2)
            Rectangle {
                objectName: "progressFill"
                anchors.left: parent.left
                height: parent.height
                width: parent.width * card.texts.progress
                color: Theme.blueColor
            }
        }

        RoundedCorners {
            anchors.fill: parent
            cornerRadius: 10
            surroundColor: card.surroundColor
        }
    }

    Text {
        id: title
        anchors.top: picture.bottom
        anchors.topMargin: 10
        width: card.width
        text: card.texts.title
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 14
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
    }
    Text {
        id: remaining
        anchors.top: title.bottom
        anchors.topMargin: 2
        width: card.width
        visible: text.length > 0
        text: card.texts.remaining
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: Theme.dana
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
    }
}
