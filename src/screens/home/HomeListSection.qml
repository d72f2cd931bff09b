import QtQuick
import Velmora.Ui

// A strip of title cards: the name and "مشاهده همه" above a 292-high row of 148-wide cards
// (222-high posters, genre line, hover details) 10 apart. The row is dragged sideways with a
// mouse, a touch screen, a trackpad or a pen; cards are built 2000 pixels ahead and released
// behind. A card opens its title page itself.
Item {
    id: strip
    property string name
    // The posts: a list model with the role "record".
    property QtObject posts
    property QtObject router
    signal viewAllRequested()
    // The cards are built and measured.
    readonly property bool laidOut: cards.count > 0 && cards.contentWidth > 0

    readonly property real sidePadding: 32
    implicitHeight: header.height + 12 + cards.height + 20

    // The name at the reading start, "مشاهده همه" at the far end.
    Item {
        id: header
        y: 20
        width: parent.width
        height: 36
        Text {
            anchors.left: parent.left
            anchors.leftMargin: strip.sidePadding
            anchors.right: viewAllSlot.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: strip.name
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 18
            font.weight: Font.Bold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        // The button lays itself out left to right; its slot follows the reading direction.
        Item {
            id: viewAllSlot
            anchors.right: parent.right
            anchors.rightMargin: strip.sidePadding - 4
            width: viewAll.implicitWidth
            height: parent.height
            ViewAllButton {
                id: viewAll
                objectName: "viewAll"
                anchors.fill: parent
                onClicked: strip.viewAllRequested()
            }
        }
    }

    ListView {
        id: cards
        objectName: "strip"
        anchors.top: header.bottom
        anchors.topMargin: 12
        width: parent.width
        height: 292
        orientation: ListView.Horizontal
        spacing: 10
        leftMargin: strip.sidePadding
        rightMargin: strip.sidePadding
        cacheBuffer: 2000
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Dragged by the handlers below, not by the list's own drag: inside the page's vertical
        // list, the list's own drag ignored the first sideways drag after a page drag that had
        // started on it.
        interactive: false
        model: strip.posts

        readonly property real firstX: originX - leftMargin
        readonly property real lastX: Math.max(firstX, originX + contentWidth + rightMargin - width)
        function moveTo(x) { contentX = Math.max(firstX, Math.min(lastX, x)) }

        DragHandler {
            target: null
            yAxis.enabled: false
            property real startX: 0
            onActiveChanged: {
                if (active) {
                    cards.cancelFlick()
                    startX = cards.contentX
                } else {
                    cards.flick(centroid.velocity.x, 0)
                }
            }
            onTranslationChanged: if (active) cards.moveTo(startX - translation.x)
        }
        // A trackpad's or a tilting wheel's sideways turn; an upright turn scrolls the page.
        WheelHandler {
            target: null
            orientation: Qt.Horizontal
            onWheel: event => {
                const step = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 120 * 148
                cards.moveTo(cards.contentX - step)
            }
        }
        delegate: PostWidget {
            required property var record
            post: record
            router: strip.router
            width: 148
            posterHeight: 222
            showGenre: true
            showHoverDetails: true
        }
    }
}
