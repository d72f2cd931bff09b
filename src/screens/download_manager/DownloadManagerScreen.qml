import QtQuick
import QtQuick.Controls
import Velmora.Ui
import Velmora.Core

// The user's downloads: the heading, five counts, five filters, the bulk actions while the
// filtered list has tasks, then the tiles or the empty state; a column at most 1001 wide centred
// at the top of the page. Everything shown comes from the one DownloadManagerBloc of the run.
Rectangle {
    id: screen
    required property QtObject router
    // The run's DownloadManagerBloc (shared: it outlives the page).
    required property QtObject bloc
    readonly property var downloads: bloc.state

    color: Theme.desktopBgColor

    // Bulk deletion that would remove finished files asks first.
    function confirmBulk(all) {
        const question = screen.bloc.bulkDeleteQuestion(all)
        if (question.length === 0) {
            if (all) screen.bloc.deleteAll()
            else screen.bloc.deleteChosen()
            return
        }
        confirm.all = all
        confirm.text = question
        confirm.open()
    }

    Popup {
        id: confirm
        objectName: "bulkDeleteQuestion"
        property bool all: false
        property string text
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 24
        background: Rectangle { color: Theme.dialogColor; radius: 14 }
        contentItem: Column {
            spacing: 20
            Text {
                width: 380
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: confirm.text
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 15
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                BulkAction {
                    text: "حذف"
                    danger: true
                    onClicked: {
                        confirm.close()
                        if (confirm.all) screen.bloc.deleteAll()
                        else screen.bloc.deleteChosen()
                    }
                }
                BulkAction {
                    text: "انصراف"
                    onClicked: confirm.close()
                }
            }
        }
    }

    Connections {
        target: screen.bloc
        function onPushRequested(path, argument) { screen.router.push(path, argument) }
        function onMessage(text) { Snackbar.show(text) }
    }

    Column {
        id: top
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 1001)
        spacing: 18

        Text {
            anchors.left: parent.left // mirrored: the reading start
            text: "دانلود های من"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 24
            font.weight: Font.ExtraBold
        }

        // The counts: "فعال", "تکمیل", "متوقف", "خطا", "همه".
        Row {
            objectName: "downloadCounts"
            spacing: 12
            readonly property real cardWidth: (top.width - 4 * spacing) / 5
            Repeater {
                model: [
                    { label: "فعال", count: screen.downloads.activeCount },
                    { label: "تکمیل", count: screen.downloads.completedCount },
                    { label: "متوقف", count: screen.downloads.pausedCount },
                    { label: "خطا", count: screen.downloads.errorCount },
                    { label: "همه", count: screen.downloads.allCount }
                ]
                delegate: Rectangle {
                    required property var modelData
                    width: parent.cardWidth
                    height: 78
                    radius: 14
                    color: "#17171C"
                    border.color: Theme.desktopSidebarBorderColor
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.count
                            color: Theme.desktopInkColor
                            font.family: Theme.dana
                            font.pixelSize: 24
                            font.weight: Font.Bold
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.label
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: Theme.dana
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }

        // The filters, equal pills; the current one highlighted.
        Row {
            objectName: "downloadFilters"
            spacing: 8
            readonly property real pillWidth: (top.width - 4 * spacing) / 5
            Repeater {
                model: screen.bloc.filterLabels()
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool current: screen.downloads.filter === index
                    width: parent.pillWidth
                    height: 38
                    radius: 19
                    color: current ? Theme.accentColor : (pillArea.containsMouse ? "#24242B" : "#17171C")
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: parent.current ? "#0B0B0D" : Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 14
                        font.weight: parent.current ? Font.Bold : Font.Normal
                    }
                    MouseArea {
                        id: pillArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.bloc.setFilter(index)
                    }
                }
            }
        }

        // The bulk actions, while the filtered list has tasks.
        Row {
            objectName: "downloadBulkActions"
            anchors.left: parent.left // mirrored: the reading start
            visible: !screen.downloads.filteredEmpty
            spacing: 10
            BulkAction {
                text: "انتخاب چندین دانلود"
                highlighted: screen.downloads.selectionMode
                onClicked: screen.bloc.toggleSelectionMode()
            }
            BulkAction {
                visible: screen.downloads.selectionMode
                text: "پاک کردن انتخاب شده ها"
                onClicked: screen.bloc.clearSelection()
            }
            BulkAction {
                visible: screen.downloads.selectionMode
                text: "حذف دانلود های انتخاب شده"
                enabled: screen.downloads.selectedCount > 0
                danger: true
                onClicked: screen.confirmBulk(false)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "."
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 18
            }
            BulkAction {
                text: "انتخاب همه و حذف دانلود ها"
                danger: true
                onClicked: screen.confirmBulk(true)
            }
        }
    }

    ListView {
        id: list
        objectName: "downloadList"
        anchors.top: top.bottom
        anchors.topMargin: 18
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: top.width
        clip: true
        spacing: 12
        bottomMargin: 24
        model: screen.bloc.items
        visible: count > 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: DownloadItemTile {
            width: list.width
            bloc: screen.bloc
            selectionMode: screen.downloads.selectionMode
        }
    }

    VelmoraEmptyState {
        objectName: "downloadEmpty"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: top.bottom
        anchors.topMargin: 60
        visible: screen.downloads.filteredEmpty
        message: "نتیجه‌ای برای دانلود های شما پیدا نشد."
    }
}
