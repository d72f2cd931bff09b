import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The small menu of a player button (speed, subtitles, audio, quality): the rows of the open menu
// with the current one highlighted, just above the button; a tap outside closes it with no
// choice. Where it opens and what a row does are PlayerControls'.
Popup {
    id: menu
    objectName: "playerMenu"
    // PlayerControls.
    property QtObject controls: null
    // The button the menu belongs to.
    property Item anchorItem: null

    readonly property var rows: controls ? controls.menuRows : []
    readonly property int rowHeight: 40
    property real rowsWidth: 0
    readonly property rect place: {
        if (!controls || !anchorItem || !parent)
            return Qt.rect(0, 0, 0, 0)
        const b = anchorItem.mapToItem(null, 0, 0, anchorItem.width, anchorItem.height)
        return controls.menuRect(b, Qt.size(rowsWidth + 2 * padding, rows.length * rowHeight + 2 * padding),
                                 Qt.size(parent.width, parent.height))
    }

    parent: Overlay.overlay
    modal: true
    dim: false
    visible: controls !== null && controls.menu.length > 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: if (controls && controls.menu.length > 0) controls.dismissMenu()
    x: place.x
    y: place.y
    width: place.width
    height: place.height
    padding: 6
    background: Rectangle { color: Qt.rgba(0.09, 0.09, 0.11, 0.97); radius: 12; border.color: "#2A2A32" }

    TextMetrics { id: metrics; font.family: Theme.dana; font.pixelSize: 14 }
    onRowsChanged: {
        let widest = 0
        for (let i = 0; i < rows.length; ++i) {
            metrics.text = rows[i]
            widest = Math.max(widest, metrics.advanceWidth)
        }
        rowsWidth = widest + 40
    }

    contentItem: ListView {
        id: list
        clip: true
        model: menu.rows
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: menu.controls ? menu.controls.menuCurrent : -1
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        delegate: AbstractButton {
            id: row
            required property string modelData
            required property int index
            objectName: "playerMenuRow"
            width: ListView.view.width
            height: menu.rowHeight
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            onClicked: menu.controls.chooseMenuRow(row.index)
            background: Rectangle {
                radius: 8
                color: row.index === list.currentIndex ? Qt.rgba(0.16, 0.71, 0.96, 0.28)
                                                       : (row.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
            }
            contentItem: Text {
                text: row.modelData
                color: row.index === list.currentIndex ? Theme.blueColor : Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 14
                font.weight: row.index === list.currentIndex ? Font.Bold : Font.Normal
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }
}
