import QtQuick
import QtQuick.Controls
import Velmora.Ui
import Velmora.Screens

// The title page's download chooser ("باکس دانلود") on the choosers' sheet: a film's files with
// "دانلود" (download or copy, asked in a dialog), a series' episode tiles (the tile downloads, its
// icon copies) and each group's "دانلود تمامی لینک ها" / "کپی تمامی لینک ها". The controller
// (PostDownloadController) decides; this view asks its questions (the dialog, the dark menu of
// qualities) and hands its snackbar texts (`message`) and a refusal of the access gate
// (`accessRefused`, whose dialog the page shows) to the page. Queuing a file leaves the sheet open.
ChooserSheet {
    id: overlay
    objectName: "postDownloadOverlay"
    headingName: "postDownloadTitle"
    closeName: "postDownloadClose"
    heading: controller ? controller.view.title : ""
    signal accessRefused(var answer)
    signal message(string text)
    // Its questions go with it.
    onClosed: {
        question_.close()
        menu.close()
    }

    Connections {
        target: overlay.controller
        function onDownloadOrCopyAsked(question) { question_.ask(question) }
        function onPickAsked(rows) { menu.openWith(rows, value => overlay.controller.pick(value)) }
        function onMessage(text) { overlay.message(text) }
        function onAccessRefused(answer) { overlay.accessRefused(answer) }
    }

    StreamChoiceBody {
        anchors.fill: parent
        controller: overlay.controller
        onFilmChosen: (type, position) => overlay.controller.downloadFilm(type, position)
        onEpisodeChosen: (season, type, episode, position) => overlay.controller.downloadEpisode(season, type, position)
        onEpisodeCopied: (season, type, episode, position) => overlay.controller.copyEpisode(season, type, position)
        onDownloadAllChosen: (season, type) => overlay.controller.downloadAll(season, type)
        onCopyAllChosen: (season, type) => overlay.controller.copyAll(season, type)
    }

    DarkSheetMenu { id: menu }

    DownloadOrCopyDialog {
        id: question_
        onDownloadChosen: overlay.controller.answerDownload()
        onCopyChosen: overlay.controller.answerCopy()
        onDismissed: if (overlay.controller) overlay.controller.dismiss()
    }
}
