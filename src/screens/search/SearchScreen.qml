import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Screens

// The search: the launch heading (when given), the search bar (text field, sort menu, settings
// button), the chips of the filters set, then the results: the empty hint, placeholders, the
// growing grid (5 placeholder cards below it while more load), "نتیجه‌ای یافت نشد" or the
// message. The advanced panel floats below the search bar. The screen's rules live in the
// controller; the holder in `bloc`.
Rectangle {
    id: screen
    required property QtObject router
    // SearchBloc and SearchScreenController for this visit.
    required property QtObject bloc
    required property QtObject controller
    readonly property var results: bloc.state
    readonly property var texts: controller.texts

    color: Theme.desktopBgColor
    Component.onCompleted: controller.open()
    Component.onDestruction: bloc.close()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        anchors.bottomMargin: 0
        spacing: 14

        Text {
            Layout.fillWidth: true
            visible: screen.controller.launchTitle.length > 0
            text: screen.controller.launchTitle
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 22
            font.weight: Font.Bold
        }

        RowLayout {
            id: searchBar
            Layout.fillWidth: true
            spacing: 10

            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                placeholderText: screen.texts.hint
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 14
                leftPadding: 16
                rightPadding: 16
                background: Rectangle {
                    radius: 12
                    color: "#16161B"
                    border.color: field.activeFocus ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
                }
                onTextEdited: screen.controller.setText(text)
                Component.onCompleted: forceActiveFocus()
            }

            SearchSortButton {
                Layout.preferredHeight: 48
                title: screen.texts.sortButton
                choice: screen.controller.sortLabel
                orders: screen.controller.sortOrders
                onChosen: key => screen.controller.chooseSort(key)
            }

            AbstractButton {
                id: settings
                objectName: "searchSettingsButton"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                hoverEnabled: true
                onClicked: screen.controller.togglePanel()
                background: Rectangle {
                    radius: 12
                    color: screen.controller.panelOpen ? Theme.desktopAccentDarkColor : settings.hovered ? "#1D1D24" : "#16161B"
                    border.color: screen.controller.panelOpen ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
                }
                contentItem: Item {
                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/Velmora/Screens/search/img/search_settings.svg"
                        sourceSize: Qt.size(22, 22)
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }

                SearchAdvancedPanelView {
                    id: panel
                    // Below the search bar, its end at the bar's end.
                    x: settings.mirrored ? 0 : settings.width - width
                    y: settings.height + 8
                    width: Math.min(searchBar.width, 920)
                    fields: screen.controller.panel
                    onSubmitted: screen.controller.submitPanel()
                    onClosed: screen.controller.closePanel()
                }
                Connections {
                    target: screen.controller
                    function onPanelChanged() {
                        if (screen.controller.panelOpen)
                            panel.open()
                        else
                            panel.close()
                    }
                }
            }
        }

        Flow {
            objectName: "searchChips"
            Layout.fillWidth: true
            visible: screen.controller.chips.length > 0
            spacing: 8
            Repeater {
                model: screen.controller.chips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    width: chipRow.implicitWidth + 22
                    height: 34
                    radius: 17
                    color: "#16161B"
                    border.color: Theme.desktopAccentDarkColor
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            color: Theme.desktopInkColor
                            font.family: Theme.dana
                            font.pixelSize: 13
                        }
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/Velmora/Screens/search/img/close.svg"
                            sourceSize: Qt.size(14, 14)
                            TapHandler { onTapped: screen.controller.removeChip(chip.modelData.key) }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "searchEmptyHint"
                anchors.centerIn: parent
                visible: screen.controller.showEmptyHint
                spacing: 20
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:/Velmora/Screens/search/img/search_empty.svg"
                    sourceSize: Qt.size(160, 160)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: screen.texts.emptyHint
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.family: Theme.dana
                    font.pixelSize: 16
                }
            }

            PlaceholderGrid {
                anchors.fill: parent
                visible: !screen.controller.showEmptyHint && screen.results.showPlaceholders
                columns: screen.bloc.columnCount(width)
                cards: screen.controller.placeholderCount
            }

            PostGrid {
                objectName: "searchGrid"
                anchors.fill: parent
                visible: !screen.controller.showEmptyHint && screen.results.showGrid
                bloc: screen.bloc
                router: screen.router
                showHoverDetails: true
                footerPlaceholders: screen.results.isLoadingMore ? screen.controller.morePlaceholderCount : 0
            }

            Text {
                anchors.centerIn: parent
                visible: !screen.controller.showEmptyHint && screen.results.showNoResults
                text: screen.texts.noResults
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 16
            }

            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: !screen.controller.showEmptyHint && screen.results.showError
                text: screen.results.message
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
