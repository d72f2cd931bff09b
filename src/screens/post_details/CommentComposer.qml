import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The composer: the user's round avatar (or the name's first letter on a gradient), the field
// "نظر خود را بنویسید" and "ارسال دیدگاه" (a spinner while a comment is sent). The field keeps its
// text until the comment is accepted; a refused comment stays to be sent again.
Row {
    id: composer
    required property QtObject controller
    readonly property QtObject c: controller
    spacing: 12

    function send() {
        composer.c.submitComment(field.text)
    }

    Connections {
        target: composer.c
        function onCommentPosted() { field.clear() }
    }

    Rectangle {
        width: 40
        height: 40
        radius: 20
        anchors.verticalCenter: parent.verticalCenter
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.accentColor }
            GradientStop { position: 1; color: Theme.desktopAccentDarkColor }
        }
        Text {
            anchors.centerIn: parent
            visible: !avatar.ready
            text: composer.c.composerInitial
            color: "white"
            font.family: Theme.dana
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        NetworkImage {
            id: avatar
            anchors.fill: parent
            visible: ready
            source: composer.c.composerAvatar
            radius: 20
        }
    }

    TextField {
        id: field
        objectName: "commentField"
        width: composer.width - 40 - sendButton.width - 24
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: "نظر خود را بنویسید"
        placeholderTextColor: Theme.desktopMutedColor
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 14
        background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.06); border.color: Qt.rgba(1, 1, 1, 0.12) }
        onAccepted: composer.send()
    }

    AbstractButton {
        id: sendButton
        objectName: "sendComment"
        width: 128
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        enabled: !composer.c.submittingComment
        onClicked: composer.send()
        background: Rectangle { radius: 12; color: Theme.accentColor; opacity: sendButton.enabled ? 1 : 0.6 }
        contentItem: Item {
            Text {
                anchors.centerIn: parent
                visible: !composer.c.submittingComment
                text: "ارسال دیدگاه"
                color: Theme.desktopBgColor
                font.family: Theme.dana
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: composer.c.submittingComment
                running: visible
                width: 24
                height: 24
            }
        }
    }
}
