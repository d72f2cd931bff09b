import QtQuick
import Velmora.Ui

// One slide: the wide picture covering it under two gradients towards the page background, and
// the information panel at the reading start: genre chips, titles, the meta line, the summary and
// "اطلاعات بیشتر", with the poster beside the text (under it in the compact layout).
Item {
    id: item
    // {post, mainTitle, secondTitle, genres, meta, summary, picture, poster}
    property var slide
    // The controller's layout for this width: {panelWidth, compact, titleScale, summaryLines,
    // posterVisible, posterWidth, posterHeight, posterRadius}.
    property var layout
    property QtObject controller
    signal openRequested(var post)

    readonly property real panelTop: 40
    readonly property real panelHeight: height - 130

    NetworkImage {
        anchors.fill: parent
        source: item.slide.picture
        placeholderColor: Theme.desktopBgColor
    }
    // Towards the page background: from the bottom, and from the reading start under the panel.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.35) }
            GradientStop { position: 0.55; color: Qt.rgba(0.043, 0.043, 0.051, 0.2) }
            GradientStop { position: 1.0; color: Theme.desktopBgColor }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            // Right (reading start) dark, fading out past the middle.
            GradientStop { position: 0.3; color: "transparent" }
            GradientStop { position: 0.75; color: Qt.rgba(0.043, 0.043, 0.051, 0.75) }
            GradientStop { position: 1.0; color: Qt.rgba(0.043, 0.043, 0.051, 0.95) }
        }
    }

    // The information panel.
    Item {
        id: panel
        objectName: "slidePanel"
        anchors.left: parent.left
        anchors.leftMargin: 64
        y: item.panelTop
        width: item.layout.panelWidth - 64
        height: item.panelHeight

        readonly property bool compact: item.layout.compact
        readonly property real posterSpace: item.layout.posterVisible ? (compact ? item.layout.posterHeight + 20 : item.layout.posterWidth + 32) : 0
        readonly property real textWidth: compact ? width : width - posterSpace
        readonly property real textHeight: compact ? height - posterSpace : height

        // The text block, scaled down to fit when it is too tall.
        Item {
            id: textArea
            anchors.left: parent.left
            width: panel.textWidth
            height: panel.textHeight
            Column {
                id: texts
                anchors.left: parent.left
                anchors.verticalCenter: panel.compact ? undefined : parent.verticalCenter
                anchors.bottom: panel.compact ? parent.bottom : undefined
                width: parent.width
                spacing: 12
                scale: item.controller.fitScale(implicitHeight, textArea.height)
                transformOrigin: panel.compact ? Item.BottomRight : Item.Right

                Flow {
                    width: parent.width
                    spacing: 6
                    visible: item.slide.genres.length > 0
                    Repeater {
                        model: item.slide.genres
                        delegate: Rectangle {
                            required property string modelData
                            width: chip.implicitWidth + 20
                            height: 26
                            radius: 13
                            color: Qt.rgba(1, 1, 1, 0.12)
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
                    width: parent.width
                    text: item.slide.mainTitle
                    color: "white"
                    font.family: Theme.dana
                    font.pixelSize: Math.round(38 * item.layout.titleScale)
                    font.weight: Font.Black
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    lineHeight: 0.92
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: item.slide.secondTitle
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.family: Theme.dana
                    font.pixelSize: Math.round(20 * item.layout.titleScale)
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                // The meta line, left to right, items apart by "·", ending at the reading start.
                Item {
                    width: parent.width
                    height: meta.implicitHeight
                    Row {
                        id: meta
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        anchors.right: parent.right
                        layoutDirection: Qt.LeftToRight
                        spacing: 8
                        Repeater {
                            model: item.slide.meta
                            delegate: Row {
                                required property var modelData
                                required property int index
                                spacing: 8
                                Text {
                                    visible: index > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "·"
                                    color: Qt.rgba(1, 1, 1, 0.5)
                                    font.pixelSize: 16
                                }
                                Image {
                                    visible: modelData.kind === "rating"
                                    anchors.verticalCenter: parent.verticalCenter
                                    source: "qrc:/Velmora/Ui/assets/img/star.svg"
                                    sourceSize: Qt.size(16, 16)
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: metaText.implicitWidth + (modelData.kind === "tag" ? 16 : 0)
                                    height: 24
                                    radius: 6
                                    color: modelData.kind === "tag" ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                                    border.color: modelData.kind === "tag" ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                                    Text {
                                        id: metaText
                                        anchors.centerIn: parent
                                        text: modelData.text
                                        color: modelData.kind === "rating" ? Theme.yellowColor : Theme.desktopInkColor
                                        font.family: Theme.dana
                                        font.pixelSize: 13
                                        font.weight: modelData.kind === "rating" ? Font.Bold : Font.Normal
                                    }
                                }
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: item.slide.summary
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.vazir
                    font.pixelSize: 14
                    lineHeight: 1.35
                    wrapMode: Text.Wrap
                    maximumLineCount: item.layout.summaryLines
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignJustify
                }
                HomeButton {
                    anchors.left: parent.left
                    text: "اطلاعات بیشتر"
                    onClicked: item.openRequested(item.slide.post)
                }
            }
        }

        // The poster beside the text, or under it in the compact layout.
        Item {
            objectName: "slidePoster"
            visible: item.layout.posterVisible
            width: item.layout.posterWidth
            height: item.layout.posterHeight
            x: panel.compact ? (LayoutMirroring.enabled ? panel.width - width : 0) : (LayoutMirroring.enabled ? 0 : panel.width - width)
            y: panel.compact ? panel.height - height : (panel.height - height) / 2
            NetworkImage {
                anchors.fill: parent
                source: item.layout.posterVisible ? item.slide.poster : ""
                placeholderColor: "#17171C"
                radius: item.layout.posterRadius
            }
        }
    }
}
