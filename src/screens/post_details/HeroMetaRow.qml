import QtQuick
import Velmora.Ui

// The meta row: "دوبله فارسی" and "زیرنویس فارسی" (each opens its search), the running time and the
// rating, separated by "·"; placeholder blocks while the record is on its way. Takes no space
// when nothing is in it.
Flow {
    id: meta
    required property QtObject controller
    readonly property QtObject c: controller
    readonly property bool timeShown: c.runningTime.length > 0
    readonly property bool timePlaceholder: !timeShown && c.detailsLoading
    readonly property bool ratingShown: c.rating.length > 0
    readonly property bool ratingPlaceholder: !ratingShown && c.detailsLoading
    readonly property var items: {
        const out = []
        if (c.dubbed) out.push("dubbed")
        if (c.subtitled) out.push("subtitled")
        if (timeShown || timePlaceholder) out.push("time")
        if (ratingShown || ratingPlaceholder) out.push("rating")
        return out
    }
    visible: items.length > 0
    spacing: 10

    Repeater {
        model: meta.items
        delegate: Row {
            required property string modelData
            required property int index
            spacing: 10
            Text {
                visible: index > 0
                text: "·"
                color: Theme.desktopMutedColor
                font.pixelSize: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: modelData === "dubbed" || modelData === "subtitled" ? tag
                                 : modelData === "time" ? (meta.timeShown ? timeText : block)
                                 : (meta.ratingShown ? ratingText : block)
                property string kind: modelData
            }
        }
    }

    Component {
        id: tag
        Text {
            text: parent.kind === "dubbed" ? "دوبله فارسی" : "زیرنویس فارسی"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 14
            font.underline: tagMouse.containsMouse
            MouseArea {
                id: tagMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: parent.parent.kind === "dubbed" ? meta.c.openDubbed() : meta.c.openSubtitled()
            }
        }
    }
    Component {
        id: timeText
        Text {
            text: meta.c.runningTime
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 14
        }
    }
    Component {
        id: ratingText
        Row {
            spacing: 0
            LayoutMirroring.enabled: false
            Text {
                text: meta.c.rating
                color: Theme.yellowColor
                font.family: Theme.dana
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Text {
                text: meta.c.ratingSuffix
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 14
            }
        }
    }
    Component {
        id: block
        Rectangle { width: 64; height: 16; radius: 8; color: Qt.rgba(1, 1, 1, 0.08) }
    }
}
