import QtQuick

// The views of the frame's pages, by path. Each page's view is a file of pages/ (its root declares
// `property var argument`, the page's route argument, and `required property QtObject frames`, the
// bootstrap's factory of state holders, owned by the view), compiled on the page's first visit:
// the start builds only the home page's. To add a page, name its file in `entries` (with any
// further properties it is given).
QtObject {
    id: pages
    required property QtObject router
    required property QtObject frames

    readonly property var entries: ({
        "/main": { file: "HomePage.qml" },
        "/genres-list": { file: "CategoriesPage.qml" },
        "/taxonomy-posts": { file: "TaxonomyPostsPage.qml" },
        "/post-type-archive": { file: "TaxonomyPostsPage.qml" },
        "/search": { file: "SearchPage.qml" },
        "/top-250/movies": { file: "Top250Page.qml", properties: { kind: "movies" } },
        "/top-250/series": { file: "Top250Page.qml", properties: { kind: "series" } },
        "/post-details": { file: "PostDetailsPage.qml" },
        "/download-manager": { file: "DownloadManagerPage.qml" }
    })
    // File → its compiled component, kept for later visits.
    property var components: ({})

    // The view of path under parent with its route argument, or null when the path has none.
    function create(path, parent, argument) {
        const entry = pages.entries[path]
        if (!entry)
            return null
        let component = pages.components[entry.file]
        if (!component) {
            component = Qt.createComponent(Qt.resolvedUrl("pages/" + entry.file))
            if (component.status !== Component.Ready) {
                console.warn(component.errorString())
                return null
            }
            pages.components[entry.file] = component
        }
        const properties = Object.assign({ argument: argument, router: pages.router, frames: pages.frames },
                                         entry.properties || {})
        return component.createObject(parent, properties)
    }
}
