import QtQuick

// A page of placeholder cards in the listing grid's layout, while the first page loads.
GridView {
    id: grid
    property int columns: 1
    property int cards: 20
    interactive: false
    clip: true
    model: cards
    cellWidth: Math.floor(width / columns)
    cellHeight: 266 + 32
    delegate: Item {
        width: grid.cellWidth
        height: grid.cellHeight
        PostCardPlaceholder { anchors.horizontalCenter: parent.horizontalCenter }
    }
}
