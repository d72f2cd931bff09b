import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The title page's online-play chooser on the choosers' sheet. "پخش" and the episode tiles pass
// the media access gate ("پخش آنلاین") and close the sheet with the PlayerArgs to play (`chosen`);
// the close button and a click outside close it with nothing. `accessRefused` hands the gate's
// answer to the page, whose dialog asks.
ChooserSheet {
    id: overlay
    objectName: "postOnlinePlayOverlay"
    headingName: "postOnlinePlayTitle"
    closeName: "postOnlinePlayClose"
    heading: controller ? controller.view.title : ""
    // MediaAccessGuard.
    property QtObject guard: null
    signal chosen(var args)
    signal accessRefused(var answer)

    function play(args) {
        // A file without a link or a title without its record: nothing to play.
        if (args === undefined || args === null)
            return
        overlay.close()
        overlay.chosen(args)
    }

    function passGate() {
        const answer = overlay.guard.check("پخش آنلاین")
        if (!answer.granted)
            overlay.accessRefused(answer)
        return answer.granted
    }

    StreamChoiceBody {
        anchors.fill: parent
        controller: overlay.controller
        onFilmChosen: (type, position) => {
            if (overlay.passGate())
                overlay.play(overlay.controller.filmArgs(type, position))
        }
        onEpisodeChosen: (season, type, episode, position) => {
            if (overlay.passGate())
                overlay.play(overlay.controller.episodeArgs(season, type, episode))
        }
    }
}
