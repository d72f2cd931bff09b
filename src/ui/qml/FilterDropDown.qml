import QtQuick
import QtQuick.Controls

// One drop-down of the filter bar: its title at the reading start, the current choice at the
// end, and a menu as wide as the drop-down and at most 260 high. A click on an item closes the
// menu and reports the item's value. A disabled drop-down shows its choice without the arrow
// and ignores clicks.
AbstractButton {
    id: drop
    property string title
    property string choice
    // [{label, value}]
    property var items: []
    readonly property bool open: menu.visible
    signal chosen(var value)

    implicitHeight: 44
    hoverEnabled: enabled
    onClicked: if (!menu.visible) menu.open()

    background: Rectangle {
        radius: 10
        color: drop.hovered || drop.open ? "#1D1D24" : "#16161B"
        border.color: drop.open ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: Item {
        Text {
            id: titleText
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: drop.title
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: Theme.dana
            font.pixelSize: 13
        }
        Image {
            id: arrow
            objectName: "arrow"
            visible: drop.enabled
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Velmora/Ui/assets/img/chevron_down.svg"
            sourceSize: Qt.size(16, 16)
            rotation: drop.open ? 180 : 0
        }
        Text {
            anchors.right: arrow.visible ? arrow.left : parent.right
            anchors.rightMargin: arrow.visible ? 8 : 14
            anchors.left: titleText.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: drop.choice
            color: drop.enabled ? Theme.desktopInkColor : Qt.rgba(1, 1, 1, 0.45)
            font.family: Theme.dana
            font.pixelSize: 13
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
        }
    }

    Popup {
        id: menu
        objectName: "menu"
        y: drop.height + 4
        width: drop.width
        height: Math.min(list.contentHeight + topPadding + bottomPadding, 260)
        padding: 6
        background: Rectangle { radius: 10; color: Theme.dialogColor; border.color: Qt.rgba(1, 1, 1, 0.08) }
        contentItem: ListView {
            id: list
            // The menu lives in the window's overlay: it takes the drop-down's direction.
            LayoutMirroring.enabled: drop.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            clip: true
            model: drop.items
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            delegate: ItemDelegate {
                required property var modelData
                width: ListView.view.width
                height: 36
                hoverEnabled: true
                background: Rectangle {
                    radius: 6
                    color: parent.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                }
                contentItem: Text {
                    text: modelData.label
                    color: modelData.label === drop.choice ? Theme.blueColor : Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                onClicked: {
                    menu.close()
                    drop.chosen(modelData.value)
                }
            }
        }
    }
}
