import QtQuick
import QtQuick.Controls
import Velmora.Ui

// "نظرات کاربران": the composer, then three placeholder cards while the first page loads, the
// comment threads with "بیشتر" below them while more may come, or "هنوز نظری ثبت نشده است".
Column {
    id: section
    objectName: "commentsSection"
    required property QtObject controller
    readonly property QtObject c: controller
    spacing: 16

    Text {
        text: "نظرات کاربران"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    CommentComposer { width: parent.width; controller: section.c }

    Repeater {
        model: section.c.commentsLoading ? 3 : 0
        Rectangle { width: section.width; height: 96; radius: 16; color: Qt.rgba(1, 1, 1, 0.05) }
    }

    Repeater {
        model: section.c.commentsLoading ? [] : section.c.commentThreads
        delegate: CommentCard {
            required property var modelData
            width: section.width
            comment: modelData
        }
    }

    Item {
        width: parent.width
        height: 40
        visible: !section.c.commentsLoading && section.c.commentThreads.length > 0 && section.c.hasMoreComments
        AbstractButton {
            objectName: "moreComments"
            anchors.centerIn: parent
            width: 120
            height: 36
            enabled: !section.c.loadingMoreComments
            onClicked: section.c.loadMoreComments()
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !section.c.loadingMoreComments
                    text: "بیشتر"
                    color: Theme.accentColor
                    font.family: Theme.dana
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: section.c.loadingMoreComments
                    running: visible
                    width: 24
                    height: 24
                }
            }
        }
    }

    Text {
        visible: !section.c.commentsLoading && section.c.commentThreads.length === 0
        text: "هنوز نظری ثبت نشده است"
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 14
    }
}
