import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The growing grid of title cards of a listing or a search: cards 162 wide with a 214-pixel
// poster in columns at most 170 wide (16 apart) and rows 266 high (32 apart). Only the cards in
// view (and a little around) exist; the others are released as they leave. The holder decides
// when the next page is wanted: the grid reports every scroll movement, its first frame, and
// the first frame after the number of titles changed (a page that does not fill the screen
// pulls the next one).
GridView {
    id: grid
    // The holder: `posts` (the model), columnCount(width), gridMoved(contentY, originY,
    // contentHeight, height).
    required property QtObject bloc
    property QtObject router: null
    property bool showHoverDetails: false
    // Below the cards: a spinner 80 high, or some placeholder cards.
    property bool footerSpinner: false
    property int footerPlaceholders: 0

    readonly property int columns: bloc.columnCount(width)
    property bool checkAfterFrame: true

    function reportPosition() {
        grid.bloc.gridMoved(grid.contentY, grid.originY, grid.contentHeight, grid.height)
    }

    clip: true
    model: bloc.posts
    cellWidth: Math.floor(width / columns)
    cellHeight: 266 + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    delegate: Item {
        id: cell
        required property var record
        width: grid.cellWidth
        height: grid.cellHeight
        PostWidget {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 162
            posterHeight: 214
            post: cell.record
            router: grid.router
            showGenre: true
            showHoverDetails: grid.showHoverDetails
        }
    }

    footer: Item {
        width: grid.width
        height: grid.footerSpinner ? 80 : grid.footerPlaceholders > 0 ? grid.cellHeight : 0
        LoadingWidget {
            anchors.centerIn: parent
            visible: grid.footerSpinner
        }
        Row {
            visible: grid.footerPlaceholders > 0
            Repeater {
                model: grid.footerPlaceholders
                delegate: Item {
                    width: grid.cellWidth
                    height: grid.cellHeight
                    PostCardPlaceholder { anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
        }
    }

    onContentYChanged: reportPosition()
    onCountChanged: checkAfterFrame = true
    Connections {
        target: grid.Window.window
        function onFrameSwapped() {
            if (!grid.checkAfterFrame)
                return
            grid.checkAfterFrame = false
            grid.reportPosition()
        }
    }
}
