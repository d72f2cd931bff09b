import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The hero: the background picture under two darkening gradients, then (right to left) the
// poster with its report button and the content column (genres, titles, meta row, summary, votes,
// actions). Placeholders stand in for what waits on the full record.
Item {
    id: hero
    required property QtObject controller
    readonly property QtObject c: controller
    signal reportRequested()
    signal playRequested()
    signal episodesRequested()
    signal downloadRequested()
    signal saveRequested()
    signal shareRequested()
    implicitHeight: Math.max(589, row.implicitHeight + 120)

    Rectangle { anchors.fill: parent; color: "#101014" }
    NetworkImage {
        anchors.fill: parent
        source: hero.c.backgroundImage
        placeholderColor: "#101014"
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.35) }
            GradientStop { position: 1.0; color: Theme.desktopBgColor }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.1) }
            GradientStop { position: 1.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.85) }
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 72
        anchors.rightMargin: 72
        anchors.topMargin: 88
        spacing: 40

        // The poster, with "گزارش" on its top-right corner and "ذخیره تصویر" on a secondary click.
        Item {
            objectName: "heroPoster"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 308
            Layout.preferredHeight: 469
            NetworkImage {
                anchors.fill: parent
                source: hero.c.posterImage
                placeholderColor: "#1A1A20"
                radius: 32
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: mouse => {
                    if (hero.c.posterImage.length > 0)
                        posterMenu.popup()
                }
            }
            Menu {
                id: posterMenu
                padding: 6
                background: Rectangle {
                    implicitWidth: 180
                    color: Theme.dialogColor
                    radius: 10
                    border.color: Qt.rgba(1, 1, 1, 0.08)
                }
                MenuItem {
                    id: saveItem
                    text: "ذخیره تصویر"
                    font.family: Theme.dana
                    font.pixelSize: 14
                    onTriggered: hero.saveRequested()
                    contentItem: Text {
                        text: saveItem.text
                        font: saveItem.font
                        color: Theme.desktopInkColor
                        horizontalAlignment: Text.AlignLeft // mirrored: the reading start
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 6
                        color: saveItem.highlighted ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    }
                }
            }
            AbstractButton {
                objectName: "reportButton"
                anchors.top: parent.top
                anchors.left: parent.left // mirrored: the top-right corner
                anchors.margins: 14
                width: reportRow.implicitWidth + 20
                height: 32
                hoverEnabled: true
                onClicked: hero.reportRequested()
                background: Rectangle { radius: 16; color: parent.hovered ? "#D93A3A" : Theme.redColor }
                contentItem: Item {
                    Row {
                        id: reportRow
                        anchors.centerIn: parent
                        spacing: 6
                        Image { source: "img/flag.svg"; sourceSize: Qt.size(16, 16); anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: "گزارش"
                            color: "white"
                            font.family: Theme.dana
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        // The content column.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 14

            Flow {
                Layout.fillWidth: true
                spacing: 8
                visible: hero.c.genres.length > 0
                Repeater {
                    model: hero.c.genres
                    delegate: AbstractButton {
                        required property var modelData
                        required property int index
                        width: tagText.implicitWidth + 24
                        height: 30
                        hoverEnabled: true
                        onClicked: hero.c.openGenre(index)
                        background: Rectangle {
                            radius: 15
                            color: parent.hovered ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.1)
                            border.color: Qt.rgba(1, 1, 1, 0.16)
                        }
                        contentItem: Text {
                            id: tagText
                            text: modelData.name
                            color: Theme.desktopInkColor
                            font.family: Theme.dana
                            font.pixelSize: 13
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            Text {
                objectName: "heroTitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: hero.c.mainTitle
                // Mirrored: the reading start, whatever the script of the title.
                horizontalAlignment: Text.AlignLeft
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 40
                font.weight: Font.Black
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                text: hero.c.secondTitle
                horizontalAlignment: Text.AlignLeft
                color: Qt.rgba(0.94, 0.94, 0.96, 0.75)
                font.family: Theme.dana
                font.pixelSize: 20
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            HeroMetaRow { Layout.fillWidth: true; controller: hero.c }

            Loader {
                Layout.fillWidth: true
                Layout.maximumWidth: 500
                sourceComponent: hero.c.summary.length > 0 ? summaryText
                                 : hero.c.detailsLoading ? summaryPlaceholder : noSummary
                Component {
                    id: summaryText
                    ExpandableSummary { summary: hero.c.summary }
                }
                Component {
                    id: summaryPlaceholder
                    Column {
                        spacing: 8
                        Repeater {
                            model: 3
                            Rectangle { width: index === 2 ? 300 : 480; height: 14; radius: 7; color: Qt.rgba(1, 1, 1, 0.08) }
                        }
                    }
                }
                Component {
                    id: noSummary
                    Text {
                        text: "خلاصه‌ای موجود نیست."
                        color: Theme.desktopMutedColor
                        font.family: Theme.dana
                        font.pixelSize: 14
                    }
                }
            }

            HeroLikeRow { Layout.fillWidth: true; controller: hero.c }

            HeroActionRow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                controller: hero.c
                onPlayRequested: hero.playRequested()
                onEpisodesRequested: hero.episodesRequested()
                onDownloadRequested: hero.downloadRequested()
                onShareRequested: hero.shareRequested()
            }
        }
    }
}
