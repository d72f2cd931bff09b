import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Velmora.Ui
import Velmora.Core
import Velmora.Screens

// The title page: the hero (background, poster, titles, tags, summary, votes, actions), then the
// cast, the comments, the details error and the related titles, in one vertical scroll. Before
// the first state a centred spinner and the back button. Closing the page closes its holder.
Rectangle {
    id: screen
    required property QtObject router
    // PostDetailsScreenController for this visit, with its PostDetailsBloc as `bloc`.
    required property QtObject controller
    // The media access gate.
    required property QtObject guard
    // Makes the online-play chooser (a StreamChoiceController owned by the given object) over the
    // title's record; null before the record is there.
    property var makeOnlinePlay: null
    // Makes the download chooser (a PostDownloadController owned by the given object); null before
    // the record is there.
    property var makeDownload: null
    // Whether the downloads tray shows (DownloadsTrayState over the run's download manager).
    property QtObject tray: null
    readonly property QtObject c: controller
    color: Theme.desktopBgColor
    Component.onDestruction: if (controller) controller.bloc.close()

    Connections {
        target: screen.controller
        function onMessageRequested(text) { Snackbar.show(text) }
        function onPushRequested(path, argument) { screen.router.push(path, argument) }
        function onOpenWatchStatusRequested() { watchStatusDialog.openForm() }
    }

    // The gate, then what follows it: `then` runs when the action may go ahead.
    function ensureMediaAccess(label, then) {
        const answer = screen.guard.check(label)
        if (answer.granted) {
            then()
            return
        }
        accessDialog.ask(answer)
    }

    function playOnline() {
        if (!screen.c.hasMedia) {
            Snackbar.show(screen.c.noMediaText())
            return
        }
        screen.ensureMediaAccess("پخش آنلاین", () => screen.openOnlinePlay())
    }

    // The chooser of versions, qualities and episodes; what it closes with opens the player.
    function openOnlinePlay() {
        if (onlinePlay.controller) {
            onlinePlay.controller.destroy()
            onlinePlay.controller = null
        }
        const chooser = screen.makeOnlinePlay ? screen.makeOnlinePlay(onlinePlay) : null
        if (!chooser) {
            Snackbar.show(screen.c.noMediaText())
            return
        }
        onlinePlay.openWith(chooser)
    }

    function continueWatching() {
        if (!screen.c.continues()) {
            screen.playOnline()
            return
        }
        screen.ensureMediaAccess("ادامه تماشا", () => screen.c.continueWatching())
    }

    function download() {
        if (!screen.c.hasMedia) {
            Snackbar.show(screen.c.noMediaText())
            return
        }
        screen.ensureMediaAccess("دانلود", () => screen.openDownload())
    }

    // The download chooser: what it queues goes to the download manager.
    function openDownload() {
        if (downloadChooser.controller) {
            downloadChooser.controller.destroy()
            downloadChooser.controller = null
        }
        const chooser = screen.makeDownload ? screen.makeDownload(downloadChooser) : null
        if (!chooser) {
            Snackbar.show(screen.c.noMediaText())
            return
        }
        downloadChooser.openWith(chooser)
    }

    BusyIndicator {
        objectName: "postDetailsSpinner"
        anchors.centerIn: parent
        visible: !screen.c.ready
        running: visible
        palette.dark: Theme.accentColor
    }

    Flickable {
        id: scroll
        objectName: "postDetailsScroll"
        anchors.fill: parent
        visible: screen.c.ready
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            width: scroll.width

            PostDetailsHero {
                width: parent.width
                controller: screen.c
                onReportRequested: reportDialog.openFor()
                onPlayRequested: screen.c.continues() ? screen.continueWatching() : screen.playOnline()
                onEpisodesRequested: screen.playOnline()
                onDownloadRequested: screen.download()
                onSaveRequested: {
                    saveDialog.currentFile = screen.c.posterSuggestedFile()
                    saveDialog.open()
                }
                onShareRequested: {
                    const link = screen.c.shareLink()
                    if (link.length > 0) {
                        clipboardHelper.text = link
                        clipboardHelper.selectAll()
                        clipboardHelper.copy()
                        screen.c.linkCopied()
                    }
                }
            }

            Column {
                x: 72
                width: parent.width - 144
                spacing: 32
                topPadding: 32

                CastSection { width: parent.width; controller: screen.c }
                PostDetailsCommentsSection { width: parent.width; controller: screen.c }
                Text {
                    objectName: "postDetailsError"
                    visible: screen.c.detailsError.length > 0
                    width: parent.width
                    text: screen.c.detailsError
                    color: Theme.failedColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                RelatedSection { width: parent.width; controller: screen.c; router: screen.router }
                Item { width: 1; height: 80 }
            }
        }
    }

    VelmoraBackButton {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        router: screen.router
    }

    TextEdit { id: clipboardHelper; visible: false }

    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        title: "ذخیره تصویر"
        acceptLabel: "ذخیره"
        rejectLabel: "انصراف"
        nameFilters: [screen.c.posterExtension().toUpperCase() + " (*." + screen.c.posterExtension() + ")"]
        onAccepted: screen.c.savePoster(selectedFile)
    }

    PostOnlinePlayOverlay {
        id: onlinePlay
        guard: screen.guard
        onChosen: args => screen.router.push("/player", args)
        onAccessRefused: answer => accessDialog.ask(answer)
    }

    // The downloads tray at the page's bottom-left corner, once something was queued.
    PostDownloadsTray {
        objectName: "downloadsTray"
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        z: 5
        visible: screen.tray !== null && screen.tray.visible
        downloads: screen.tray ? screen.tray.downloads : null
        onCloseRequested: screen.tray.close()
        onOpenManager: screen.router.push("/download-manager")
    }

    PostDownloadOverlay {
        id: downloadChooser
        onAccessRefused: answer => accessDialog.ask(answer)
        onMessage: text => Snackbar.show(text)
    }

    MediaAccessDialog {
        id: accessDialog
        // The chooser the gate was asked from closes before the page is replaced.
        onConfirmed: route => {
            onlinePlay.close()
            downloadChooser.close()
            screen.router.go(route)
        }
    }

    PostReportDialog { id: reportDialog; controller: screen.c }
    PostWatchStatusDialog { id: watchStatusDialog; controller: screen.c }
}
