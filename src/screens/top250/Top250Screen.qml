import QtQuick
import QtQuick.Controls
import Velmora.Ui
import Velmora.Screens

// One of the two ranked lists: the centred heading, then by state the placeholder cards (four
// rows), the message with "تلاش مجدد", "موردی یافت نشد", or the grid of ranked cards: 3 columns
// from 1400 pixels of width, 2 from 900, otherwise 1; rows 176 high, 14 apart.
Rectangle {
    id: screen
    required property QtObject router
    // Top250Bloc for this visit.
    required property QtObject bloc
    readonly property var ranking: bloc.state

    color: Theme.desktopBgColor
    Component.onCompleted: bloc.load()
    Component.onDestruction: bloc.close()

    Text {
        id: heading
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        text: screen.bloc.heading
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 24
        font.weight: Font.ExtraBold
    }

    Item {
        id: content
        anchors.top: heading.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 17
        anchors.rightMargin: 17
        readonly property int columns: screen.bloc.columnCount(width - 14)

        GridView {
            anchors.fill: parent
            visible: screen.ranking.showPlaceholders
            interactive: false
            model: screen.bloc.placeholderCount(content.width - 14)
            cellWidth: Math.floor(width / content.columns)
            cellHeight: 176 + 14
            delegate: Item {
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 14
                    height: 176
                    radius: 16
                    color: "#17171C"
                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
                        NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }

        RetryMessage {
            anchors.centerIn: parent
            visible: screen.ranking.showError
            message: screen.ranking.message
            onRetry: screen.bloc.load()
        }

        Text {
            anchors.centerIn: parent
            visible: screen.ranking.showEmpty
            text: screen.bloc.emptyText
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 16
        }

        GridView {
            id: grid
            objectName: "top250Grid"
            anchors.fill: parent
            visible: screen.ranking.showGrid
            clip: true
            model: screen.bloc.cards
            cellWidth: Math.floor(width / content.columns)
            cellHeight: 176 + 14
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: cell
                required property var record
                required property string rankText
                required property int badgeWidth
                required property int badgeFontSize
                required property string cardTitle
                required property var genres
                required property string year
                required property string rating
                required property bool showDot
                required property string poster
                required property string background
                required property bool available
                width: grid.cellWidth
                height: grid.cellHeight
                Top250Card {
                    anchors.centerIn: parent
                    width: parent.width - 14
                    height: 176
                    rankText: cell.rankText
                    badgeWidth: cell.badgeWidth
                    badgeFontSize: cell.badgeFontSize
                    cardTitle: cell.cardTitle
                    genres: cell.genres
                    year: cell.year
                    rating: cell.rating
                    showDot: cell.showDot
                    poster: cell.poster
                    background: cell.background
                    available: cell.available
                    onClicked: screen.router.push("/post-details", cell.record)
                }
            }
        }
    }
}
