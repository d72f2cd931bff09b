import QtQuick
import Velmora.Ui

// A single-title banner, 371 high and full width: the wide picture under a vertical dark
// gradient and one from the reading-start edge; at the bottom of the reading-start side the
// title, up to four genre chips, the summary and two buttons. Both buttons open the title page.
Item {
    id: banner
    // {post, title, genres, summary, picture}
    property var banner
    signal openRequested(var post)

    height: 371
    clip: true

    NetworkImage {
        anchors.fill: parent
        source: banner.banner.picture
        placeholderColor: Theme.desktopBgColor
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.55) }
            GradientStop { position: 0.45; color: Qt.rgba(0.043, 0.043, 0.051, 0.25) }
            GradientStop { position: 1.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.95) }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.92) }
        }
    }

    // Children are placed from the reading start (a column does not mirror by itself).
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 72
        anchors.rightMargin: 72
        anchors.bottomMargin: 60
        spacing: 14
        // The column never reaches higher than 60 from the top.
        height: Math.min(implicitHeight, banner.height - 120)

        Text {
            width: parent.width
            visible: text.length > 0
            text: banner.banner.title
            color: "white"
            font.family: Theme.dana
            font.pixelSize: 34
            font.weight: Font.Black
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            anchors.left: parent.left
            width: parent.width
            spacing: 6
            visible: banner.banner.genres.length > 0
            Repeater {
                model: banner.banner.genres
                delegate: Rectangle {
                    required property string modelData
                    width: chip.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.45)
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        text: parent.modelData
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 12
                    }
                }
            }
        }
        Text {
            anchors.left: parent.left
            width: Math.min(parent.width, 500)
            visible: text.length > 0
            text: banner.banner.summary
            color: Qt.rgba(1, 1, 1, 0.8)
            font.family: Theme.vazir
            font.pixelSize: 14
            lineHeight: 1.35
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignJustify
        }
        Row {
            anchors.left: parent.left
            spacing: 10
            HomeButton {
                objectName: "playOnline"
                filled: true
                icons: ["play_circle_outer", "play_circle_inner"]
                text: "پخش آنلاین"
                onClicked: banner.openRequested(banner.banner.post)
            }
            HomeButton {
                text: "اطلاعات بیشتر"
                onClicked: banner.openRequested(banner.banner.post)
            }
        }
    }
}
