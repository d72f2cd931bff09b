import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// The navigation sidebar: the compact mark and the full logo cross-fading, the main entries
// centred, the account entries at the foot. Labels fade in as it expands.
Rectangle {
    id: bar
    required property real expansion
    required property QtObject frame
    readonly property bool hovered: hover.hovered

    color: Theme.desktopBgColor
    Rectangle { width: 1; height: parent.height; color: Theme.desktopSidebarBorderColor }
    HoverHandler { id: hover }

    Item {
        id: logo
        anchors.top: parent.top
        anchors.topMargin: 16
        width: parent.width
        height: 54
        Image {
            anchors.centerIn: parent
            source: "qrc:/Velmora/Ui/assets/img/sidebar/logo_mark.svg"
            sourceSize: Qt.size(50, 50)
            opacity: bar.frame.markOpacity(bar.expansion)
            visible: opacity > 0
        }
        Image {
            anchors.centerIn: parent
            source: "qrc:/Velmora/Ui/assets/img/sidebar/logo_open.svg"
            sourceSize: Qt.size(202, 54)
            opacity: bar.frame.logoOpacity(bar.expansion)
            visible: opacity > 0
        }
    }

    component Entry: Item {
        id: entry
        required property var modelData
        width: bar.width
        height: 48
        readonly property bool selected: modelData.selected
        Row {
            // Mirrored with the layout: 28 from the outer (right) edge.
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 28
            spacing: 14
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Velmora/Ui/" + entry.modelData.icon
                sourceSize: Qt.size(24, 24)
                opacity: entry.selected ? 1 : 0.7
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.modelData.label
                color: entry.selected ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.dana
                font.pixelSize: 14
                font.bold: entry.selected
                opacity: bar.frame.labelOpacity(bar.expansion)
            }
        }
        Rectangle {
            visible: entry.selected
            width: 3; height: 24; radius: 2
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.blueColor
        }
        TapHandler { onTapped: bar.frame.openSidebarEntry(entry.modelData.path) }
    }

    Flickable {
        anchors.top: logo.bottom
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: mainColumn.height
        clip: true
        Column {
            id: mainColumn
            y: Math.max(0, (parent.parent.height - height) / 2)
            Repeater { model: bar.frame.mainItems; delegate: Entry {} }
        }
    }

    Column {
        id: footer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        Repeater { model: bar.frame.bottomItems; delegate: Entry {} }
    }
}
