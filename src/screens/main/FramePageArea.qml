import QtQuick
import Velmora.Ui

// The frame's page area: one view per page of the frame's stack, made when its page first shows
// and destroyed when the router removes that page, so each visit has its own state holder and a
// page covered by another (a title opened from a listing) comes back as it was left. Only the top
// page shows.
//
// `pages.create(path, parent, argument)` makes the view of a path with its route argument, set
// once (null when that screen is not built). A page whose argument is missing shows its
// placeholder title instead; a path without a view shows the path.
Item {
    id: area
    required property QtObject router
    property QtObject pages: null
    clip: true

    // Page key → its view.
    property var views: ({})

    function showTop() {
        if (!area.router.inFrame)
            return
        const key = area.router.pageKey
        if (!area.views[key]) {
            const placeholder = area.router.placeholderTitle
            const page = placeholder.length === 0 && area.pages
                ? area.pages.create(area.router.location, area, area.router.argument) : null
            const view = page
                ? page
                : placeholderPage.createObject(area, { argument: area.router.argument,
                                                       title: placeholder.length > 0 ? placeholder : area.router.location })
            if (!view)
                return
            view.anchors.fill = area
            area.views[key] = view
        }
        for (const k in area.views) {
            const shown = Number(k) === key
            area.views[k].visible = shown
            area.views[k].enabled = shown
        }
    }

    Connections {
        target: area.router
        function onLocationChanged() { area.showTop() }
        function onPageRemoved(path, key) {
            const view = area.views[key]
            if (view) {
                delete area.views[key]
                view.destroy()
            }
        }
    }
    Component.onCompleted: showTop()

    Component {
        id: placeholderPage
        Item {
            property var argument
            property string title
            Text {
                objectName: "framePagePlaceholder"
                anchors.centerIn: parent
                text: parent.title
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 16
                font.weight: Font.Medium
            }
        }
    }
}
