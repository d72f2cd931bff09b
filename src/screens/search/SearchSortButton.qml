import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The sort button: "مرتب سازی نتایج" with the current order's label; its menu lists the orders,
// and choosing one closes it and reports the key.
AbstractButton {
    id: button
    property string title
    property string choice
    // [{key, label}]
    property var orders: []
    signal chosen(string key)

    implicitWidth: content.implicitWidth + 32
    hoverEnabled: true
    onClicked: menu.visible ? menu.close() : menu.open()

    background: Rectangle {
        radius: 12
        color: button.hovered || menu.visible ? "#1D1D24" : "#16161B"
        border.color: menu.visible ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                color: Qt.rgba(1, 1, 1, 0.55)
                font.family: Theme.dana
                font.pixelSize: 13
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.choice
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Velmora/Ui/assets/img/chevron_down.svg"
                sourceSize: Qt.size(14, 14)
                rotation: menu.visible ? 180 : 0
            }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    Popup {
        id: menu
        y: button.height + 6
        width: Math.max(button.width, 200)
        padding: 6
        background: Rectangle { radius: 12; color: "#1B1B22"; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: Column {
            Repeater {
                model: button.orders
                delegate: ItemDelegate {
                    required property var modelData
                    width: menu.availableWidth
                    height: 38
                    hoverEnabled: true
                    background: Rectangle { radius: 8; color: parent.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
                    contentItem: Text {
                        text: parent.modelData.label
                        color: parent.modelData.label === button.choice ? Theme.blueColor : Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        menu.close()
                        button.chosen(modelData.key)
                    }
                }
            }
        }
    }
}
