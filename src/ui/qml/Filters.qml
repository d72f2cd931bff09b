import QtQuick
import QtQuick.Layouts
import Velmora.Core

// The filter bar of a listing: five type chips, then the genre, sort and score drop-downs. It
// shows the values it is given and reports a change through the signals (the new value only);
// the caller feeds the bar again from its state.
//
// Values: `postType` the kind's name ("movie", "series", "animation", "anime"; "" for all);
// `genreId` (0 for all); `orderBy` ("" for the service's default); `imdb` the minimum score (0
// for all). `FilterMenus` gives the labels and items.
ColumnLayout {
    id: bar
    property string postType: ""
    property int genreId: 0
    property string orderBy: ""
    property int imdb: 0
    property bool genreEnabled: true

    signal postTypeChosen(string postType)
    signal genreChosen(int genreId)
    signal orderByChosen(string orderBy)
    signal imdbChosen(int imdb)

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: FilterMenus.typeChips
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool selected: modelData.value === bar.postType
                objectName: "typeChip_" + modelData.value
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                radius: 18
                color: selected ? Theme.blueColor : chipHover.hovered ? "#1D1D24" : "#16161B"
                border.color: selected ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
                Text {
                    anchors.centerIn: parent
                    text: chip.modelData.label
                    color: chip.selected ? "black" : Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                    font.weight: chip.selected ? Font.Bold : Font.Normal
                }
                HoverHandler { id: chipHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: bar.postTypeChosen(chip.modelData.value) }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FilterDropDown {
            objectName: "genreDropDown"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            enabled: bar.genreEnabled
            title: FilterMenus.genreTitle
            choice: FilterMenus.genreChoice(bar.genreId)
            items: FilterMenus.genreItems()
            onChosen: value => bar.genreChosen(value)
        }
        FilterDropDown {
            objectName: "sortDropDown"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: FilterMenus.sortTitle
            choice: FilterMenus.sortChoice(bar.orderBy)
            items: FilterMenus.sortItems
            onChosen: value => bar.orderByChosen(value)
        }
        FilterDropDown {
            objectName: "scoreDropDown"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: FilterMenus.scoreTitle
            choice: FilterMenus.scoreChoice(bar.imdb)
            items: FilterMenus.scoreItems
            onChosen: value => bar.imdbChosen(value)
        }
    }
}
