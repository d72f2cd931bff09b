import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The home page: the sections of the home list one under the other (slider, single-title
// banners, strips of title cards), 24 pixels of space at the end, over the page background.
// Once the page has shown, sections are built 1200 pixels ahead of the view and released behind
// it; before that only the ones in view, so that building the others does not delay its first
// frame.
Rectangle {
    id: page
    required property QtObject router
    required property QtObject controller
    color: Theme.desktopBgColor

    Connections {
        target: page.controller
        function onPushRequested(path, argument) { page.router.push(path, argument) }
    }

    // The first frame on screen with a strip's cards in it is marked as shown: once a strip has
    // laid out its cards (1), a frame synchronised after that (2), then that frame's swap.
    property int shownStep: 0
    property bool shown: false
    Connections {
        target: page.shownStep > 0 ? page.Window.window : null
        function onAfterSynchronizing() { if (page.shownStep === 1) page.shownStep = 2 }
        function onFrameSwapped() {
            if (page.shownStep !== 2)
                return
            page.shownStep = 0
            page.controller.markShown()
            page.shown = true
        }
    }

    ListView {
        id: list
        objectName: "homeSections"
        anchors.fill: parent
        model: page.controller ? page.controller.sections : null
        cacheBuffer: page.shown ? 1200 : 0
        boundsBehavior: Flickable.StopAtBounds
        footer: Item { width: 1; height: 24 }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Loader {
            id: section
            required property int index
            required property string kind
            required property string name
            required property QtObject slider
            required property var banner
            required property QtObject posts
            width: ListView.view.width
            sourceComponent: kind === "slider" ? sliderSection : kind === "single" ? singleSection : listSection

            Component {
                id: sliderSection
                HomeSlider {
                    controller: section.slider
                    inView: section.y < list.contentY + list.height && section.y + section.height > list.contentY
                    onOpenRequested: post => page.controller.openPost(post)
                }
            }
            Component {
                id: singleSection
                HomeSingleSection {
                    banner: section.banner
                    onOpenRequested: post => page.controller.openPost(post)
                }
            }
            Component {
                id: listSection
                HomeListSection {
                    onLaidOutChanged: if (laidOut && page.shownStep === 0) page.shownStep = 1
                    name: section.name
                    posts: section.posts
                    router: page.router
                    onViewAllRequested: page.controller.openViewAll(section.index)
                }
            }
        }
    }
}
