import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The title page's choosers' sheet: a modal at the bottom centre (at most 720 wide, 88 % of the
// window high) over a 55 % black barrier, entering in 280 ms with a fade and a slide up; right to
// left, a heading with a close button, the chooser's body under it. Escape, the close button and a
// click outside close it; closing closes the controller of this opening.
Popup {
    id: sheet
    // The controller of this opening (its `close()` runs when the sheet closes).
    property QtObject controller: null
    property string heading
    // objectNames of the heading and the close button.
    property string headingName
    property string closeName
    default property alias body: bodyArea.data

    function openWith(c) {
        sheet.controller = c
        sheet.open()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    // Keyboard focus, given back when a menu or question over it closes (Escape then closes it).
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(720, parent ? parent.width : 720)
    height: parent ? Math.round(parent.height * 0.88) : 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    padding: 24
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle {
        color: Theme.backgroundColor
        radius: 20
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: parent.color }
    }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 280; easing.type: Easing.OutCubic }
            NumberAnimation {
                property: "y"
                from: sheet.parent.height - sheet.height * 0.92
                to: sheet.parent.height - sheet.height
                duration: 280
                easing.type: Easing.OutCubic
            }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 160 } }
    onClosed: if (controller) controller.close()

    contentItem: Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Text {
            id: title
            objectName: sheet.headingName
            anchors.top: parent.top
            anchors.left: parent.left
            text: sheet.heading
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        IconButton {
            objectName: sheet.closeName
            anchors.verticalCenter: title.verticalCenter
            anchors.right: parent.right
            iconName: "close"
            onClicked: sheet.close()
        }

        Item {
            id: bodyArea
            anchors.top: title.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
