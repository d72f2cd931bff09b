import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Core

// "وضعیت تماشا": the status, and for a series being watched the season and episode reached, saved
// with "ذخیره وضعیت" through the title page's holder. A save closes the dialog with
// "وضعیت تماشا ذخیره شد"; a failure shows its message and the dialog stays.
Popup {
    id: dialog
    objectName: "watchStatusDialog"
    required property QtObject controller
    readonly property QtObject c: controller
    property string status: "not_watched"
    property int season: 0
    property int episode: 0
    readonly property bool needsEpisode: c.seasons > 0 && c.needsSeasonAndEpisode(status)
    readonly property var choices: c.watchStatusChoices()

    function openForm() {
        const start = dialog.c.watchStatusStart()
        dialog.status = start.status
        dialog.season = start.season
        dialog.episode = start.episode
        dialog.open()
    }

    function range(n, prefix) {
        const out = []
        for (let i = 1; i <= n; ++i)
            out.push(prefix + i)
        return out
    }

    Connections {
        target: dialog.c
        function onWatchStatusSaved() {
            if (!dialog.opened)
                return
            dialog.close()
            Snackbar.showReplacing("وضعیت تماشا ذخیره شد")
        }
        function onWatchStatusFailed(text) { if (dialog.opened) Snackbar.show(text) }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(441, parent ? parent.width - 48 : 441)
    padding: 28
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 20; color: Theme.dialogColor }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            text: "وضعیت تماشا"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        ComboBox {
            objectName: "watchStatusChoice"
            Layout.fillWidth: true
            enabled: !dialog.c.watchStatusLoading
            model: dialog.choices
            textRole: "label"
            valueRole: "value"
            currentIndex: Math.max(0, dialog.choices.findIndex(ch => ch.value === dialog.status))
            font.family: Theme.dana
            onActivated: index => dialog.status = dialog.choices[index].value
        }
        RowLayout {
            Layout.fillWidth: true
            visible: dialog.needsEpisode
            spacing: 12
            ComboBox {
                objectName: "watchSeason"
                Layout.fillWidth: true
                enabled: !dialog.c.watchStatusLoading
                model: dialog.range(dialog.c.seasons, "فصل ")
                currentIndex: dialog.season - 1
                font.family: Theme.dana
                onActivated: index => {
                    dialog.season = index + 1
                    dialog.episode = Math.min(Math.max(dialog.episode, 1), dialog.c.episodeCountOf(dialog.season))
                }
            }
            ComboBox {
                objectName: "watchEpisode"
                Layout.fillWidth: true
                enabled: !dialog.c.watchStatusLoading
                model: dialog.range(dialog.c.seasons > 0 ? dialog.c.episodeCountOf(Math.max(dialog.season, 1)) : 0, "قسمت ")
                currentIndex: dialog.episode - 1
                font.family: Theme.dana
                onActivated: index => dialog.episode = index + 1
            }
        }
        AbstractButton {
            objectName: "watchStatusSave"
            Layout.fillWidth: true
            implicitHeight: 46
            enabled: !dialog.c.watchStatusLoading
            onClicked: dialog.c.saveWatchStatus(dialog.status, dialog.season, dialog.episode)
            background: Rectangle { radius: 12; color: Theme.accentColor }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: !dialog.c.watchStatusLoading
                    text: "ذخیره وضعیت"
                    color: Theme.desktopBgColor
                    font.family: Theme.dana
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: dialog.c.watchStatusLoading
                    running: visible
                    width: 26
                    height: 26
                }
            }
        }
    }
}
