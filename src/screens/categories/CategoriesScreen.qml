import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The categories: the heading and one card per genre, in list order; a card opens the genre's
// listing. Without genres only the centred text "دسته‌بندی‌ای یافت نشد".
Rectangle {
    id: screen
    required property QtObject router
    // CategoriesScreenModel for this visit.
    required property QtObject model

    color: Theme.desktopBgColor

    Text {
        anchors.centerIn: parent
        visible: screen.model.isEmpty
        text: screen.model.emptyText
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 16
    }

    Text {
        id: heading
        visible: !screen.model.isEmpty
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        text: screen.model.heading
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    GridView {
        id: grid
        objectName: "categoriesGrid"
        visible: !screen.model.isEmpty
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 7
        anchors.rightMargin: 7
        // Room for the cards' glow inside the clipped view.
        leftMargin: 12
        rightMargin: 12
        topMargin: 12
        bottomMargin: 12
        clip: true
        // Cells hold the card and the 10 pixels between cards (5 on each side).
        readonly property int columns: screen.model.columnCount(width - 24 - 10)
        cellWidth: Math.floor((width - 24) / columns)
        cellHeight: 88 + 10
        model: screen.model.genres
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Item {
            required property int index
            required property string name
            required property string backgroundUrl
            width: grid.cellWidth
            height: grid.cellHeight
            CategoryCard {
                anchors.centerIn: parent
                width: parent.width - 10
                height: 88
                name: parent.name
                backgroundUrl: parent.backgroundUrl
                colours: screen.model.cardPalette(parent.index)
                onClicked: screen.router.push("/taxonomy-posts", screen.model.openArgs(parent.index))
            }
        }
    }
}
