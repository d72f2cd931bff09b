import QtQuick
import QtQuick.Controls
import Velmora.Ui

// "رای شما:", the like and dislike chips (highlighted for the user's vote, a spinner on the one
// being sent, both disabled while a vote is sent) and the like percentage; placeholders while the
// record is on its way.
Row {
    id: votes
    required property QtObject controller
    readonly property QtObject c: controller
    spacing: 12

    Repeater {
        model: votes.c.detailsLoading && !votes.c.hasLikeInfo ? 3 : 0
        Rectangle { width: 72; height: 34; radius: 17; color: Qt.rgba(1, 1, 1, 0.08) }
    }

    Text {
        visible: !(votes.c.detailsLoading && !votes.c.hasLikeInfo)
        text: "رای شما:"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 14
        anchors.verticalCenter: parent.verticalCenter
    }
    Repeater {
        model: votes.c.detailsLoading && !votes.c.hasLikeInfo ? [] : ["like", "dislike"]
        delegate: AbstractButton {
            id: chip
            required property string modelData
            objectName: modelData + "Chip"
            readonly property bool chosen: votes.c.userVote === modelData
            readonly property bool sending: votes.c.voteSending === modelData
            enabled: votes.c.voteSending.length === 0
            width: chipRow.implicitWidth + 24
            height: 34
            hoverEnabled: true
            onClicked: votes.c.vote(modelData)
            background: Rectangle {
                radius: 17
                color: chip.chosen ? Theme.accentColor : chip.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)
                border.color: chip.chosen ? Theme.accentColor : Qt.rgba(1, 1, 1, 0.14)
            }
            contentItem: Item {
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    BusyIndicator {
                        visible: chip.sending
                        running: visible
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        visible: !chip.sending
                        source: chip.modelData === "like" ? "img/hero_like.svg" : "img/hero_dislike.svg"
                        sourceSize: Qt.size(18, 18)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: chip.modelData === "like" ? votes.c.likes : votes.c.dislikes
                        color: chip.chosen ? Theme.desktopBgColor : Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
    Text {
        visible: !(votes.c.detailsLoading && !votes.c.hasLikeInfo)
        text: votes.c.likePercentText
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
