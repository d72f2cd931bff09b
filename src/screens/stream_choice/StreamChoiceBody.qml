import QtQuick
import QtQuick.Controls
import Velmora.Ui

// What the choosers show under their title: the filter row (season pill between its chevrons
// for a series, the quality pill, "زیرنویس فارسی" and "دوبله فارسی"), then the film's version-type
// cards or the series' season cards, or the empty text. Right to left. With the view's
// `fileAction` and bulk texts (the download chooser) the files' button reads that, each tile has a
// copy icon and each group the two bulk buttons.
Item {
    id: body
    // StreamChoiceController.
    required property QtObject controller
    readonly property var v: controller ? controller.view : ({})
    // A film's file or a tile was pressed.
    signal filmChosen(int type, int position)
    signal episodeChosen(int season, int type, int episode, int position)
    signal episodeCopied(int season, int type, int episode, int position)
    signal downloadAllChosen(int season, int type)
    signal copyAllChosen(int season, int type)
    readonly property var bulkTexts: v.downloadAllText ? [v.downloadAllText, v.copyAllText] : []

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    DarkSheetMenu { id: menu }

    Flow {
        id: filters
        objectName: "streamChoiceFilters"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        // The season pill between its chevrons: the left-pointing one (on the left) steps to the
        // previous option, the right-pointing one (on the right) to the next, wrapping around.
        Row {
            visible: body.controller && body.controller.isSeries
            spacing: 6
            LayoutMirroring.enabled: false
            IconButton {
                objectName: "seasonPrevious"
                iconName: "chevron_left"
                onClicked: body.controller.stepSeason(-1)
            }
            ChoicePill {
                objectName: "seasonPill"
                text: body.v.seasonPill || ""
                dropDown: true
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                onClicked: if (body.v.seasonSteps)
                    menu.openWith(body.v.seasonOptions, option => body.controller.chooseSeasonOption(option))
            }
            IconButton {
                objectName: "seasonNext"
                iconName: "chevron_right"
                onClicked: body.controller.stepSeason(1)
            }
        }
        ChoicePill {
            objectName: "qualityPill"
            text: body.v.qualityPill || ""
            dropDown: true
            onClicked: menu.openWith(body.v.qualityMenu, value => body.controller.chooseQuality(value))
        }
        ChoicePill {
            objectName: "subtitleToggle"
            text: "زیرنویس فارسی"
            highlighted: !!body.v.subtitleOn
            onClicked: body.controller.setSubtitleToggle(!body.v.subtitleOn)
        }
        ChoicePill {
            objectName: "dubbedToggle"
            text: "دوبله فارسی"
            highlighted: !!body.v.dubbedOn
            onClicked: body.controller.setDubbedToggle(!body.v.dubbedOn)
        }
    }

    Text {
        objectName: "streamChoiceEmpty"
        visible: !!body.v.emptyText
        anchors.centerIn: list
        text: body.v.emptyText || ""
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 15
    }

    Flickable {
        id: list
        anchors.top: filters.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: cards.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: cards
            width: list.width
            spacing: 10

            // A film: its version-type cards.
            Repeater {
                model: body.controller && !body.controller.isSeries ? (body.v.sections || []) : []
                delegate: VersionCard {
                    required property var modelData
                    width: cards.width
                    info: modelData
                    fileActionText: body.v.fileAction || "پخش"
                    onToggled: body.controller.toggleSection(modelData.key, modelData.position)
                    onFileChosen: position => body.filmChosen(modelData.type, position)
                }
            }

            // A series: its season cards, each with its version-type cards.
            Repeater {
                model: body.controller && body.controller.isSeries ? (body.v.seasons || []) : []
                delegate: Column {
                    id: season
                    required property var modelData
                    width: cards.width
                    spacing: 8
                    AbstractButton {
                        objectName: "seasonCard"
                        width: parent.width
                        height: 52
                        hoverEnabled: true
                        onClicked: body.controller.toggleSeason(season.modelData.index)
                        background: Rectangle { radius: 12; color: parent.hovered ? "#26262C" : "#1C1C21" }
                        contentItem: Item {
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                text: season.modelData.title
                                color: Theme.desktopInkColor
                                font.family: Theme.dana
                                font.pixelSize: 16
                                font.weight: Font.Bold
                            }
                            Image {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                rotation: season.modelData.expanded ? 180 : 0
                                source: "qrc:/Velmora/Screens/stream_choice/img/chevron_down.svg"
                                sourceSize: Qt.size(18, 18)
                            }
                        }
                    }
                    Text {
                        visible: season.modelData.expanded && season.modelData.emptyText.length > 0
                        text: season.modelData.emptyText
                        color: Theme.desktopMutedColor
                        font.family: Theme.dana
                        font.pixelSize: 12
                    }
                    Repeater {
                        model: season.modelData.expanded ? season.modelData.sections : []
                        delegate: VersionCard {
                            required property var modelData
                            width: season.width
                            info: modelData
                            tileCopy: body.bulkTexts.length > 0
                            bulkTexts: body.bulkTexts
                            onToggled: body.controller.toggleSection(modelData.key, modelData.position)
                            onTileChosen: (episode, position) =>
                                body.episodeChosen(season.modelData.index, modelData.type, episode, position)
                            onTileCopied: (episode, position) =>
                                body.episodeCopied(season.modelData.index, modelData.type, episode, position)
                            onDownloadAllChosen: body.downloadAllChosen(season.modelData.index, modelData.type)
                            onCopyAllChosen: body.copyAllChosen(season.modelData.index, modelData.type)
                        }
                    }
                }
            }
            Item { width: 1; height: 12 }
        }
    }
}
