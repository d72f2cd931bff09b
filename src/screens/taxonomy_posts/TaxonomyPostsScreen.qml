import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The taxonomy listing: the back button and the title, the filter bar, then by state the
// placeholders, the message with "تلاش مجدد", the empty state or the growing grid (with a spinner
// below it while the next page loads). The holder is opened with the screen.
Rectangle {
    id: screen
    required property QtObject router
    // TaxonomyPostsBloc for this visit.
    required property QtObject bloc
    readonly property var listing: bloc.state

    color: Theme.desktopBgColor
    Component.onCompleted: bloc.load()
    Component.onDestruction: bloc.close()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        anchors.bottomMargin: 0
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            VelmoraBackButton { router: screen.router }
            Text {
                Layout.fillWidth: true
                text: screen.bloc.title
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 22
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
        }

        Filters {
            Layout.fillWidth: true
            postType: screen.listing.filters.postType
            genreId: screen.listing.filters.id
            orderBy: screen.listing.filters.orderBy
            imdb: screen.listing.filters.imdb
            genreEnabled: !screen.listing.filters.lockGenre
            onPostTypeChosen: value => screen.bloc.changeType(value)
            onGenreChosen: value => screen.bloc.changeGenre(value)
            onOrderByChosen: value => screen.bloc.changeOrder(value)
            onImdbChosen: value => screen.bloc.changeImdb(value)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            PlaceholderGrid {
                anchors.fill: parent
                visible: screen.listing.showPlaceholders
                columns: screen.bloc.columnCount(width)
                cards: screen.bloc.placeholderCount
            }
            RetryMessage {
                anchors.centerIn: parent
                visible: screen.listing.showError
                message: screen.listing.message
                onRetry: screen.bloc.load()
            }
            VelmoraEmptyState {
                anchors.centerIn: parent
                visible: screen.listing.showEmpty
                message: screen.bloc.emptyText
            }
            PostGrid {
                objectName: "taxonomyGrid"
                anchors.fill: parent
                visible: screen.listing.showGrid
                bloc: screen.bloc
                router: screen.router
                showHoverDetails: false
                footerSpinner: screen.listing.showMoreSpinner
            }
        }
    }
}
