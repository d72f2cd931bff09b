import QtQuick
import QtQuick.Controls
import Velmora.Ui

// One version-type card of a chooser: its icon and label; open, a film's files (their lines and
// the action button, "پخش" unless told) or a series group's episodes in three columns (eye mark
// when watched, the current one outlined in the player's modal). The download chooser adds a copy
// icon to each tile and the two bulk buttons under the tiles.
Column {
    id: card
    // {key, position, type, label, icon, expanded, entries | tiles}
    property var info: ({})
    property string fileActionText: "پخش"
    // Each tile's copy icon.
    property bool tileCopy: false
    // The texts of the bulk buttons under the tiles (download all, copy all); none when empty.
    property var bulkTexts: []
    signal toggled()
    signal fileChosen(int position)
    signal tileChosen(int episode, int position)
    signal tileCopied(int episode, int position)
    signal downloadAllChosen()
    signal copyAllChosen()
    spacing: 8

    AbstractButton {
        objectName: "versionCard"
        width: parent.width
        height: 48
        hoverEnabled: true
        onClicked: card.toggled()
        background: Rectangle { radius: 10; color: parent.hovered ? "#2A2A30" : "#222227" }
        contentItem: Item {
            Image {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 14
                source: card.info.icon || ""
                sourceSize: Qt.size(20, 20)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: icon.right
                anchors.leftMargin: 10
                text: card.info.label || ""
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 14
                rotation: card.info.expanded ? 180 : 0
                source: "qrc:/Velmora/Screens/stream_choice/img/chevron_down.svg"
                sourceSize: Qt.size(16, 16)
            }
        }
    }

    // A film's files.
    Repeater {
        model: card.info.expanded && card.info.entries ? card.info.entries : []
        delegate: Rectangle {
            id: entry
            required property var modelData
            width: card.width
            height: Math.max(lines.height, 44) + 20
            radius: 10
            color: "#18181C"
            border.color: "#2C2C33"
            Column {
                id: lines
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: play.left
                anchors.rightMargin: 12
                spacing: 4
                Repeater {
                    model: entry.modelData.lines
                    delegate: Text {
                        required property var modelData
                        width: lines.width
                        text: modelData.text
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                }
            }
            AbstractButton {
                id: play
                objectName: "filmPlay"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 14
                implicitWidth: 84
                implicitHeight: 38
                onClicked: card.fileChosen(entry.modelData.position)
                background: Rectangle { radius: 10; color: Theme.accentColor }
                contentItem: Text {
                    text: card.fileActionText
                    color: Theme.desktopBgColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    // A series group's episodes.
    Grid {
        visible: card.info.expanded && !!card.info.tiles
        columns: 3
        spacing: 8
        width: card.width
        Repeater {
            model: card.info.expanded && card.info.tiles ? card.info.tiles : []
            delegate: AbstractButton {
                id: tile
                objectName: "episodeTile"
                required property var modelData
                width: (card.width - 16) / 3
                height: 44
                hoverEnabled: true
                onClicked: card.tileChosen(modelData.episode, modelData.position)
                background: Rectangle {
                    radius: 10
                    color: tile.hovered ? "#2A2A30" : "#1C1C21"
                    border.width: tile.modelData.current ? 2 : 1
                    border.color: tile.modelData.current ? Theme.accentColor : "#2C2C33"
                }
                contentItem: Item {
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 48
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.label
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    AbstractButton {
                        objectName: "tileCopy"
                        visible: card.tileCopy
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        width: 32
                        height: 32
                        hoverEnabled: true
                        onClicked: card.tileCopied(tile.modelData.episode, tile.modelData.position)
                        background: Rectangle { radius: 8; color: parent.hovered ? "#34343B" : "transparent" }
                        contentItem: Item {
                            Image {
                                anchors.centerIn: parent
                                source: "qrc:/Velmora/Screens/post_download/img/copy.svg"
                                sourceSize: Qt.size(16, 16)
                            }
                        }
                    }
                    Image {
                        objectName: "watchedMark"
                        visible: !!tile.modelData.watched
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        source: "qrc:/Velmora/Screens/stream_choice/img/eye.svg"
                        sourceSize: Qt.size(16, 16)
                    }
                }
            }
        }
    }

    // The bulk actions of a series group.
    Row {
        visible: card.info.expanded && !!card.info.tiles && card.bulkTexts.length === 2
        spacing: 10
        Repeater {
            model: card.bulkTexts
            delegate: AbstractButton {
                id: bulk
                objectName: index === 0 ? "downloadAll" : "copyAll"
                required property string modelData
                required property int index
                implicitWidth: bulkText.implicitWidth + 36
                implicitHeight: 40
                hoverEnabled: true
                onClicked: index === 0 ? card.downloadAllChosen() : card.copyAllChosen()
                background: Rectangle {
                    radius: 10
                    color: bulk.index === 0 ? Theme.accentColor : (bulk.hovered ? "#2A2A30" : "#222227")
                    border.color: bulk.index === 0 ? Theme.accentColor : "#3A3A42"
                }
                contentItem: Text {
                    id: bulkText
                    text: bulk.modelData
                    color: bulk.index === 0 ? Theme.desktopBgColor : Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
