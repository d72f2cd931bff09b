import QtQuick
import Velmora.Ui

// The slider of featured titles, 590 high and full width. With more than one slide: looping,
// automatic play, two arrows at the bottom left (left: next, right: previous) and a row of dots;
// the slides can be dragged. The controller decides every move; this view animates it.
Item {
    id: slider
    required property QtObject controller
    signal openRequested(var post)

    height: 590
    clip: true

    // Whether any of it is inside the page's view; the page sets it as it scrolls.
    property bool inView: true

    // A slider scrolled out of the page's view, or on a page covered by another, does not play
    // (nothing would show its moves, and each move redraws the window for 700 ms).
    Binding {
        target: slider.controller
        property: "shown"
        value: slider.visible && slider.inView
    }
    Component.onDestruction: if (slider.controller) slider.controller.shown = false

    // Only the slide on screen and its two neighbours are built.
    Repeater {
        model: slider.controller.count
        delegate: Loader {
            id: slideItem
            required property int index
            readonly property real offset: slider.controller.offsetAt(index, slider.controller.position)
            x: offset * slider.width
            width: slider.width
            height: slider.height
            visible: Math.abs(offset) < 1
            active: Math.abs(offset) <= 1.001
            sourceComponent: HomeSliderItem {
                slide: slider.controller.slides[slideItem.index]
                layout: slider.controller.layout(slider.width, slider.height - 130)
                controller: slider.controller
                onOpenRequested: post => slider.openRequested(post)
            }
        }
    }

    NumberAnimation {
        id: move
        target: slider.controller
        property: "position"
        easing.type: Easing.InOutQuad
        onFinished: slider.controller.moveFinished()
    }
    Connections {
        target: slider.controller
        function onMoveRequested(to, duration) {
            move.stop()
            move.from = slider.controller.position
            move.to = to
            move.duration = duration
            move.start()
        }
    }

    // A press holds the automatic play; a sideways drag moves the slides.
    PointHandler {
        enabled: slider.controller.loops
        onActiveChanged: active ? slider.controller.pressed() : slider.controller.released()
    }
    DragHandler {
        enabled: slider.controller.loops
        target: null
        yAxis.enabled: false
        onActiveChanged: {
            if (active)
                move.stop()
            else
                slider.controller.dragEnded()
        }
        onTranslationChanged: if (active) slider.controller.dragBy(translation.x, slider.width)
    }

    // The arrows, left to right whatever the text direction.
    Row {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        visible: slider.controller.loops
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.bottomMargin: 36
        spacing: 10
        Repeater {
            model: [{ icon: "slider_arrow_left", name: "nextArrow" }, { icon: "slider_arrow_right", name: "previousArrow" }]
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: modelData.name
                width: 44
                height: 44
                radius: 22
                color: arrowHover.hovered ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(0, 0, 0, 0.45)
                border.color: Qt.rgba(1, 1, 1, 0.22)
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/Velmora/Ui/assets/img/" + parent.modelData.icon + ".svg"
                    sourceSize: Qt.size(22, 22)
                }
                HoverHandler { id: arrowHover; cursorShape: Qt.PointingHandCursor }
                TapHandler {
                    onTapped: index === 0 ? slider.controller.next() : slider.controller.previous()
                }
            }
        }
    }

    // One dot per slide; the current one wider and blue.
    Row {
        visible: slider.controller.loops
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 54
        spacing: 6
        Repeater {
            model: slider.controller.count
            delegate: Rectangle {
                required property int index
                readonly property bool current: index === slider.controller.currentIndex
                width: current ? 20 : 6
                height: 6
                radius: 3
                color: current ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.2)
                Behavior on width { NumberAnimation { duration: 250 } }
                Behavior on color { ColorAnimation { duration: 250 } }
                // A larger target than the dot itself.
                TapHandler {
                    margin: 6
                    onTapped: slider.controller.goTo(index)
                }
            }
        }
    }
}
