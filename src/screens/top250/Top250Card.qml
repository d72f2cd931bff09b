import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Velmora.Ui

// A ranked title, right to left: the wide picture under a gradient that darkens it towards the
// left (a dark fill without one); the poster with its rank badge on the top edge; then, centred
// in height, up to four genre tags, the title (two lines at most) and the meta line (year tag,
// "·", the score in amber with "/10", laid out left to right). Only an available title reacts to
// the pointer (glow and border, 180 ms) and opens.
Item {
    id: card
    property string rankText
    property int badgeWidth: 32
    property int badgeFontSize: 20
    property string cardTitle
    property var genres: []
    property string year
    property string rating
    property bool showDot: false
    property string poster
    property string background
    property bool available: true
    signal clicked()

    readonly property bool lit: available && hover.hovered

    Effects.RectangularGlow {
        anchors.fill: face
        glowRadius: 14
        spread: 0.1
        cornerRadius: face.radius + glowRadius
        color: Theme.blueColor
        opacity: card.lit ? 0.35 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 16
        color: "#121217"

        // The picture and its gradient round their own corners (no layer per card).
        NetworkImage {
            anchors.fill: parent
            source: card.background
            placeholderColor: "#121217"
            radius: face.radius
        }
        // Darker towards the left, whichever way the page reads.
        Rectangle {
            anchors.fill: parent
            radius: face.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.rgba(0.04, 0.04, 0.05, 0.96) }
                GradientStop { position: 0.55; color: Qt.rgba(0.04, 0.04, 0.05, 0.82) }
                GradientStop { position: 1.0; color: Qt.rgba(0.04, 0.04, 0.05, 0.35) }
            }
        }

        Row {
            anchors.fill: parent
            anchors.margins: 16
            anchors.topMargin: 0
            spacing: 16

            Item {
                width: 91
                height: parent.height
                Rectangle {
                    id: frame
                    y: 16
                    width: 91
                    height: 136
                    radius: 10
                    color: "#1B1B22"
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                    clip: true
                    NetworkImage {
                        anchors.fill: parent
                        anchors.margins: 1
                        source: card.poster
                        placeholderColor: "#1B1B22"
                    }
                }
                Rectangle {
                    objectName: "rankBadge"
                    anchors.horizontalCenter: frame.horizontalCenter
                    anchors.verticalCenter: frame.top
                    width: card.badgeWidth
                    height: 32
                    radius: 10
                    color: Theme.accentColor
                    Text {
                        anchors.centerIn: parent
                        text: card.rankText
                        color: "black"
                        font.family: Theme.dana
                        font.pixelSize: card.badgeFontSize
                        font.weight: Font.ExtraBold
                    }
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 91 - 16
                spacing: 8

                Flow {
                    width: parent.width
                    spacing: 6
                    visible: card.genres.length > 0
                    Repeater {
                        model: card.genres
                        delegate: Rectangle {
                            required property string modelData
                            width: tag.implicitWidth + 14
                            height: 22
                            radius: 11
                            color: Qt.rgba(1, 1, 1, 0.08)
                            border.color: Qt.rgba(1, 1, 1, 0.12)
                            Text {
                                id: tag
                                anchors.centerIn: parent
                                text: parent.modelData
                                color: Qt.rgba(1, 1, 1, 0.8)
                                font.family: Theme.dana
                                font.pixelSize: 11
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    // At the reading start whatever the script of the title.
                    horizontalAlignment: Text.AlignLeft
                    text: card.cardTitle
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                // The meta line reads left to right, at the reading start.
                Row {
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    anchors.right: parent.right
                    layoutDirection: Qt.LeftToRight
                    spacing: 6
                    height: 22
                    Rectangle {
                        visible: card.year.length > 0
                        width: yearText.implicitWidth + 14
                        height: 22
                        radius: 6
                        color: Qt.rgba(1, 1, 1, 0.08)
                        Text {
                            id: yearText
                            anchors.centerIn: parent
                            text: card.year
                            color: Qt.rgba(1, 1, 1, 0.8)
                            font.family: Theme.dana
                            font.pixelSize: 12
                        }
                    }
                    Text {
                        visible: card.showDot
                        anchors.verticalCenter: parent.verticalCenter
                        text: "·"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 16
                    }
                    Row {
                        visible: card.rating.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        layoutDirection: Qt.LeftToRight
                        Text {
                            id: rate
                            text: card.rating
                            color: Theme.yellowColor
                            font.family: Theme.dana
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        Text {
                            anchors.baseline: rate.baseline
                            text: "/10"
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.family: Theme.dana
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: "transparent"
        border.width: 1
        border.color: card.lit ? Qt.rgba(0.16, 0.71, 0.96, 0.8) : Qt.rgba(1, 1, 1, 0.08)
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    HoverHandler {
        id: hover
        enabled: card.available
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: card.available
        onTapped: card.clicked()
    }
}
