import QtQuick
import Velmora.Screens

PostDetailsScreen {
    id: screen
    property var argument
    required property QtObject frames
    controller: frames.createPostDetailsScreen(screen.argument, screen)
    guard: frames.createMediaAccessGuard(screen)
    makeOnlinePlay: owner => screen.frames.createPostOnlinePlay(screen.controller.detailsRecord(), owner)
    makeDownload: owner => screen.frames.createPostDownload(screen.controller.detailsRecord(),
        screen.controller.mainTitle, screen.controller.posterImage, owner)
    tray: frames.createDownloadsTray(screen)
}
