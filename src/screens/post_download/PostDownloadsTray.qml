import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The title page's downloads tray: "دانلود های من" with a close button, then the four most
// recently created downloads of the whole list, each with its status, a thin bar coloured by
// status and one action. A tap elsewhere on the tray opens the download manager.
Rectangle {
    id: tray
    // The run's DownloadManagerBloc.
    property QtObject downloads
    signal closeRequested()
    signal openManager()

    width: 340
    height: column.implicitHeight + 24
    radius: 16
    color: "#17171C"
    border.color: Theme.desktopSidebarBorderColor

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tray.openManager()
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10

        Item {
            width: parent.width
            height: 28
            Text {
                anchors.left: parent.left // mirrored: the reading start
                anchors.verticalCenter: parent.verticalCenter
                text: "دانلود های من"
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Rectangle {
                id: close
                objectName: "trayClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: closeArea.containsMouse ? "#2A2A33" : "transparent"
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/Velmora/Screens/stream_choice/img/close.svg"
                    sourceSize: Qt.size(16, 16)
                }
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tray.closeRequested()
                }
                VelmoraToolTip { visible: closeArea.containsMouse; text: "بستن" }
            }
        }

        Repeater {
            model: tray.downloads ? tray.downloads.recent : null
            delegate: Item {
                id: row
                required property string taskId
                required property string title
                required property string poster
                required property int status
                required property real barValue
                required property string shortStatus
                required property string actionTip
                readonly property color barColor: status === 2 ? Theme.yellowColor : (status === 4 ? Theme.redColor : Theme.accentColor)
                width: column.width
                height: 52

                Rectangle {
                    id: thumb
                    anchors.left: parent.left
                    width: 52
                    height: 52
                    radius: 8
                    color: "#1F1F26"
                    clip: true
                    NetworkImage {
                        anchors.fill: parent
                        source: row.poster
                        visible: row.poster.length > 0
                    }
                }
                Column {
                    anchors.left: thumb.right
                    anchors.leftMargin: 10
                    anchors.right: action.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft // mirrored: the reading start
                        elide: Text.ElideRight
                        text: row.title
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft // mirrored: the reading start
                        text: row.shortStatus
                        color: row.barColor
                        font.family: Theme.dana
                        font.pixelSize: 11
                    }
                    Rectangle {
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: "#26262E"
                        Rectangle {
                            anchors.left: parent.left
                            width: parent.width * Math.max(0, Math.min(1, row.barValue))
                            height: parent.height
                            radius: 1.5
                            color: row.barColor
                        }
                    }
                }
                Rectangle {
                    id: action
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: actionArea.containsMouse ? "#2A2A33" : "#1E1E25"
                    // DownloadTaskStatus: Queued, Active, Paused, Completed, Error.
                    readonly property string icon: row.status <= 1 ? "pause" : (row.status === 4 ? "retry" : "play")
                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/Velmora/Screens/download_manager/img/" + action.icon + ".svg"
                        sourceSize: Qt.size(16, 16)
                    }
                    MouseArea {
                        id: actionArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tray.downloads.primaryAction(row.taskId)
                    }
                    VelmoraToolTip { visible: actionArea.containsMouse; text: row.actionTip }
                }
            }
        }
    }
}
