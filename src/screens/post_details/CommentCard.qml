import QtQuick
import Velmora.Ui

// One top-level comment: author and date, the content (behind the spoiler box until clicked when
// it has a spoiler), the vote counts and the number of replies, then the replies, each with an
// accent bar on its reading-start edge and its whole content.
Rectangle {
    id: card
    property var comment
    property bool revealed: false
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.04)
    border.color: Qt.rgba(1, 1, 1, 0.07)
    implicitHeight: body.implicitHeight + 32

    Column {
        id: body
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        CommentHeader { width: parent.width; author: card.comment.author; date: card.comment.date }

        Text {
            visible: !card.comment.hasSpoil || card.revealed
            width: parent.width
            text: card.comment.content
            color: Qt.rgba(0.94, 0.94, 0.96, 0.9)
            font.family: Theme.dana
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignJustify
        }

        Rectangle {
            objectName: "spoilerBox"
            visible: card.comment.hasSpoil && !card.revealed
            width: parent.width
            height: 92
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.03)
            border.color: Qt.rgba(1, 1, 1, 0.18)
            Column {
                anchors.centerIn: parent
                spacing: 4
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "img/baseline_visibility_off_24.svg"
                    sourceSize: Qt.size(24, 24)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "این نظر شامل اسپویلر است"
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "برای مشاهده ضربه بزنید"
                    color: Theme.desktopMutedColor
                    font.family: Theme.dana
                    font.pixelSize: 12
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.revealed = true
            }
        }

        Item {
            width: parent.width
            height: 22
            Row {
                spacing: 14
                anchors.left: parent.left // mirrored: the reading start
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    spacing: 4
                    Image {
                        source: "img/hero_like.svg"
                        sourceSize: Qt.size(16, 16)
                        opacity: card.comment.likesAhead ? 1 : 0.5
                        layer.enabled: card.comment.likesAhead
                    }
                    Text {
                        text: card.comment.likes
                        color: card.comment.likesAhead ? Theme.accentColor : Theme.desktopMutedColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                    }
                }
                Row {
                    spacing: 4
                    Image { source: "img/hero_dislike.svg"; sourceSize: Qt.size(16, 16); opacity: 0.5 }
                    Text { text: card.comment.dislikes; color: Theme.desktopMutedColor; font.family: Theme.dana; font.pixelSize: 13 }
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.comment.replyText
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 13
            }
        }

        Repeater {
            model: card.comment.replies
            delegate: Item {
                required property var modelData
                width: body.width
                height: replyColumn.implicitHeight + 24
                Rectangle { anchors.fill: parent; radius: 12; color: Qt.rgba(1, 1, 1, 0.04) }
                Rectangle {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: 4
                    radius: 2
                    color: Theme.accentColor
                }
                Column {
                    id: replyColumn
                    x: 16
                    y: 12
                    width: parent.width - 36
                    spacing: 8
                    CommentHeader { width: parent.width; author: modelData.author; date: modelData.date }
                    Text {
                        width: parent.width
                        text: modelData.content
                        color: Qt.rgba(0.94, 0.94, 0.96, 0.85)
                        font.family: Theme.dana
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignJustify
                    }
                }
            }
        }
    }
}
