import QtQuick
import QtQuick.Controls
import Velmora.Core

// The title card of every strip and grid: the poster (rating, badges, hover details, remove
// button), the title and the genre line. A tap runs `tapAction` when given, otherwise opens the
// title page through `router`. Texts come from the `Cards` rules.
//
//   PostWidget { post: record; router: page.router; width: 148; posterHeight: 222 }
Item {
    id: card

    // The Post record.
    property var post
    property QtObject router: null
    // Optional actions (functions). Without tapAction a tap pushes "/post-details" with the post;
    // with removeAction a red remove button sits on the poster's top-left corner.
    property var tapAction: null
    property var removeAction: null
    property int posterHeight: 222
    property bool showGenre: true
    property bool showHoverDetails: true
    // The colour around the card, which rounds the poster's corners.
    property color surroundColor: Theme.desktopBgColor

    readonly property var texts: Cards.card(post)
    readonly property bool hovered: hover.hovered
    readonly property bool genreShown: showGenre && texts.genreLabel.length > 0

    implicitWidth: 148
    implicitHeight: posterHeight + 8 + title.height + (genreShown ? genre.height + 2 : 0)

    function open() {
        if (card.tapAction)
            card.tapAction()
        else if (card.router)
            card.router.push("/post-details", card.post)
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: card.open()
    }

    Item {
        id: poster
        width: card.width
        height: card.posterHeight
        // Corners and badges are placed by the poster's own left and right.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // The picture, its gradients and the badges.
        Item {
            id: posterContent
            anchors.fill: parent

            NetworkImage {
                anchors.fill: parent
                source: card.post ? card.post.thumbnail : ""
                placeholderColor: "#17171C"
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.55) }
                    GradientStop { position: 0.25; color: "transparent" }
                    GradientStop { position: 0.7; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.6) }
                }
            }

            // The rating with a small "/10", left to right.
            Rectangle {
                visible: card.post && card.post.imdbRate.length > 0
                x: card.removeAction ? 36 : 6
                y: 6
                width: rating.implicitWidth + 10
                height: 20
                radius: 6
                color: Qt.rgba(0, 0, 0, 0.55)
                Row {
                    id: rating
                    anchors.centerIn: parent
                    layoutDirection: Qt.LeftToRight
                    Text {
                        id: rate
                        text: card.post ? card.post.imdbRate : ""
                        color: Theme.yellowColor
                        font.family: Theme.dana
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    Text {
                        anchors.baseline: rate.baseline
                        text: "/10"
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.family: Theme.dana
                        font.pixelSize: 9
                    }
                }
            }

            // The subtitle badge and, for a dubbed title, the dubbed badge, left to right.
            Row {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                spacing: 4
                layoutDirection: Qt.LeftToRight
                PostBadge { icon: "post_subtitle" }
                PostBadge { icon: "post_dubbed"; visible: card.post && card.post.hasDubbed }
            }
        }

        // The hover details: summary and year over the blurred, darkened poster. Built only while
        // shown; it never takes pointer input.
        Loader {
            id: details
            objectName: "hoverDetails"
            anchors.fill: parent
            property real t: card.showHoverDetails && card.texts.hasHoverDetails && card.hovered ? 1 : 0
            Behavior on t { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
            active: t > 0
            sourceComponent: Item {
                // The blur: the poster decoded a few pixels wide and stretched smoothly. No
                // shader is built for it, so a grid turned under a resting pointer stays even.
                Image {
                    anchors.fill: parent
                    source: card.post ? card.post.thumbnail : ""
                    sourceSize: Qt.size(10, 15)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    smooth: true
                    opacity: details.t
                }
                Rectangle {
                    anchors.fill: parent
                    color: "black"
                    opacity: 0.55 * details.t
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 20
                    spacing: 6
                    opacity: details.t
                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: card.post ? card.post.summary : ""
                        color: "white"
                        font.family: Theme.vazir
                        font.pixelSize: 11
                        lineHeight: 1.25
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                        // Set from the reading start, not justified: in a card this narrow a line
                        // holds two or three words, and Qt then spreads the letters of a Persian
                        // word apart, breaking their joins.
                        horizontalAlignment: Text.AlignRight
                    }
                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: card.texts.year
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.family: Theme.dana
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }

        RoundedCorners {
            anchors.fill: parent
            cornerRadius: 12
            surroundColor: card.surroundColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        // Built only for a card that can be removed.
        Loader {
            active: !!card.removeAction
            x: 6
            y: 6
            sourceComponent: AbstractButton {
                objectName: "removeButton"
                width: 24
                height: 24
                onClicked: card.removeAction()
                background: Rectangle { radius: 12; color: Theme.redColor }
                contentItem: Item {
                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/Velmora/Ui/assets/img/post_remove.svg"
                        sourceSize: Qt.size(14, 14)
                    }
                }
            }
        }
    }

    Text {
        id: title
        anchors.top: poster.bottom
        anchors.topMargin: 8
        width: card.width
        text: card.texts.title
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 13
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: genre
        anchors.top: title.bottom
        anchors.topMargin: 2
        width: card.width
        visible: card.genreShown
        text: card.texts.genreLabel
        color: Qt.rgba(1, 1, 1, 0.5)
        font.family: Theme.dana
        font.pixelSize: 11
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
