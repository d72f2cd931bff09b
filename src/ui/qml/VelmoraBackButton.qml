import QtQuick
import QtQuick.Controls

// A 40 × 40 rounded button with a left arrow (mirrored for right to left) and the tooltip
// "بازگشت". A click goes back through the router the page hands it: the current page is popped
// when there is one to pop, otherwise the router goes to "/main".
AbstractButton {
    id: button
    property QtObject router: null
    width: 40
    height: 40
    hoverEnabled: true
    onClicked: if (button.router) button.router.back()

    VelmoraToolTip {
        visible: button.hovered
        text: "بازگشت"
    }

    background: Rectangle {
        radius: 12
        color: button.hovered ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.45)
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            source: "qrc:/Velmora/Ui/assets/img/arrow_left.svg"
            sourceSize: Qt.size(20, 20)
            mirror: button.LayoutMirroring.enabled
        }
    }
}
