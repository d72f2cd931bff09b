import QtQuick
import QtQuick.Controls
import Velmora.Ui

// One download: the poster (80 × 110), the title with the "حذف دانلود" chip, the actions of its
// status, the progress bar coloured by status, the status line with the progress text, and the
// speed and time row when there is one. In selection mode a tap toggles the tile's selection.
Rectangle {
    id: tile
    required property QtObject bloc
    required property bool selectionMode
    required property string taskId
    required property string title
    required property string poster
    required property int postId
    required property int status
    required property real barValue
    required property string statusLine
    required property string progressText
    required property string speedAndTime
    required property bool selected

    // DownloadTaskStatus: Queued, Active, Paused, Completed, Error.
    readonly property bool running: status === 0 || status === 1
    readonly property color barColor: status === 2 ? Theme.yellowColor : (status === 4 ? Theme.redColor : Theme.accentColor)

    height: 134
    radius: 16
    color: "#141419"
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.accentColor : Theme.desktopSidebarBorderColor

    MouseArea {
        anchors.fill: parent
        enabled: tile.selectionMode
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.bloc.toggleItem(tile.taskId)
    }

    // Laid out from the reading start: anchors name the left-to-right sides, mirrored on screen.
    // The poster first.
    Rectangle {
        id: posterBox
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 80
        height: 110
        radius: 10
        color: "#1F1F26"
        clip: true
        NetworkImage {
            anchors.fill: parent
            source: tile.poster
            visible: tile.poster.length > 0
        }
        Rectangle {
            anchors.fill: parent
            visible: tile.selectionMode
            color: Qt.rgba(0, 0, 0, 0.55)
        }
        Image {
            anchors.centerIn: parent
            visible: tile.selected
            source: "img/check.svg"
            sourceSize: Qt.size(32, 32)
        }
        MouseArea {
            anchors.fill: parent
            enabled: !tile.selectionMode && tile.postId >= 1
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.bloc.openTitle(tile.taskId)
        }
    }

    Column {
        anchors.left: posterBox.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9

        // The title and the delete chip; the actions at the far end.
        Item {
            width: parent.width
            height: 34
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, tile.width - 80 - 340)
                    elide: Text.ElideRight
                    text: tile.title
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Rectangle {
                    id: chip
                    objectName: "downloadDeleteChip"
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipRow.implicitWidth + 16
                    height: 26
                    radius: 13
                    color: chipArea.containsMouse ? Qt.rgba(0.96, 0.31, 0.31, 0.22) : Qt.rgba(0.96, 0.31, 0.31, 0.12)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Image { source: "img/trash.svg"; sourceSize: Qt.size(16, 16); anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "حذف دانلود"
                            color: Theme.redColor
                            font.family: Theme.dana
                            font.pixelSize: 12
                        }
                    }
                    MouseArea {
                        id: chipArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tile.bloc.deleteTask(tile.taskId)
                    }
                    VelmoraToolTip { visible: chipArea.containsMouse; text: "حذف دانلود" }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TileAction {
                    visible: tile.status === 3
                    icon: "img/play.svg"
                    tip: "پخش در پلیر برنامه"
                    onClicked: tile.bloc.play(tile.taskId)
                }
                TileAction {
                    visible: tile.status === 3
                    icon: "img/folder.svg"
                    tip: "باز کردن در فایلهای سیستم"
                    onClicked: tile.bloc.openCompleted(tile.taskId)
                }
                TileAction {
                    visible: tile.running
                    icon: "img/pause.svg"
                    tip: "توقف دانلود"
                    onClicked: tile.bloc.pause(tile.taskId)
                }
                TileAction {
                    visible: tile.status === 2
                    icon: "img/play.svg"
                    tip: "ادامه دانلود"
                    onClicked: tile.bloc.resume(tile.taskId)
                }
                TileAction {
                    visible: tile.status === 4
                    icon: "img/retry.svg"
                    tip: "تلاش مجدد"
                    onClicked: tile.bloc.retry(tile.taskId)
                }
            }
        }

        // The progress bar, filling from the reading start.
        Rectangle {
            width: parent.width
            height: 6
            radius: 3
            color: "#26262E"
            Rectangle {
                anchors.left: parent.left
                width: parent.width * Math.max(0, Math.min(1, tile.barValue))
                height: parent.height
                radius: 3
                color: tile.barColor
            }
        }

        Row {
            anchors.left: parent.left
            spacing: 12
            Text {
                text: tile.statusLine
                color: tile.barColor
                font.family: Theme.dana
                font.pixelSize: 13
            }
            Text {
                text: tile.progressText
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: Theme.dana
                font.pixelSize: 13
            }
        }

        Text {
            anchors.left: parent.left
            visible: tile.speedAndTime.length > 0
            text: tile.speedAndTime
            color: Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.dana
            font.pixelSize: 12
        }
    }
}
