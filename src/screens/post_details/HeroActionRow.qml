import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The action buttons: play (or continue), the episodes (series only), download, watch status,
// watchlist and share; six placeholder blocks while the record is on its way.
Flow {
    id: actions
    required property QtObject controller
    readonly property QtObject c: controller
    signal playRequested()
    signal episodesRequested()
    signal downloadRequested()
    signal shareRequested()
    spacing: 12

    Repeater {
        model: actions.c.detailsLoading ? 6 : 0
        Rectangle { width: index === 0 ? 150 : 120; height: 48; radius: 14; color: Qt.rgba(1, 1, 1, 0.08) }
    }

    HeroButton {
        objectName: "playButton"
        visible: !actions.c.detailsLoading
        primary: true
        iconSource: "img/hero_play_circle.svg"
        label: actions.c.primaryLabel
        onClicked: actions.playRequested()
    }
    HeroButton {
        objectName: "episodesButton"
        visible: !actions.c.detailsLoading && actions.c.isSeries
        iconSource: "img/hero_video_library.svg"
        label: "لیست قسمت ها"
        onClicked: actions.episodesRequested()
    }
    HeroButton {
        objectName: "downloadButton"
        visible: !actions.c.detailsLoading
        iconSource: "img/hero_download.svg"
        label: "دانلود"
        onClicked: actions.downloadRequested()
    }
    HeroButton {
        objectName: "watchStatusButton"
        visible: !actions.c.detailsLoading
        iconSource: "img/hero_eye.svg"
        label: "وضعیت تماشا"
        onClicked: actions.c.watchStatus()
    }
    HeroButton {
        objectName: "watchlistButton"
        visible: !actions.c.detailsLoading
        iconSource: actions.c.inWatchlist ? "img/hero_heart_filled.svg" : "img/hero_heart.svg"
        label: "افزودن به علاقه مندی ها"
        busy: actions.c.watchlistLoading
        enabled: !actions.c.watchlistLoading
        onClicked: actions.c.toggleWatchlist()
    }
    HeroButton {
        objectName: "shareButton"
        visible: !actions.c.detailsLoading
        iconSource: "img/hero_share.svg"
        label: ""
        onClicked: actions.shareRequested()
    }
}
