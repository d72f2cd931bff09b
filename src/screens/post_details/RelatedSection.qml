import QtQuick
import Velmora.Ui

// A divider, "محتوای مشابه" and a draggable strip of title cards (each opens its own page on top of
// this one); placeholder cards while the record is on its way.
Column {
    id: section
    required property QtObject controller
    required property QtObject router
    readonly property QtObject c: controller
    spacing: 16

    Rectangle { width: parent.width; height: 1; color: Theme.desktopHeaderBorderColor }

    Text {
        text: "محتوای مشابه"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    Text {
        visible: !section.c.detailsLoading && section.c.related.length === 0
        text: "محتوای مشابهی یافت نشد"
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 14
    }

    ListView {
        objectName: "relatedStrip"
        visible: section.c.detailsLoading || section.c.related.length > 0
        width: parent.width
        height: 250
        orientation: ListView.Horizontal
        spacing: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.c.detailsLoading ? 5 : section.c.related
        delegate: Loader {
            required property var modelData
            required property int index
            width: 138
            height: 250
            sourceComponent: section.c.detailsLoading ? placeholderCard : card
            Component {
                id: placeholderCard
                Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.06) }
            }
            Component {
                id: card
                PostWidget {
                    post: modelData
                    router: section.router
                    posterHeight: 207
                    showGenre: false
                    showHoverDetails: true
                    tapAction: () => section.c.openRelated(index)
                }
            }
        }
    }
}
