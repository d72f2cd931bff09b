import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The choosers' dark bottom sheet for picking one of a list: one row per option; a row closes the
// sheet with its value, a click outside gives nothing.
Popup {
    id: sheet
    objectName: "darkSheetMenu"
    // [{text, value}] or plain texts (the value is then the row's position).
    property var rows: []
    property var onChosen: null

    function openWith(list, handler) {
        sheet.rows = list
        sheet.onChosen = handler
        sheet.open()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    // Escape closes this menu, not the chooser under it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(480, parent ? parent.width : 480)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 12
    bottomPadding: 12
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle { color: "#1E1E22"; radius: 16 }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }

    contentItem: ListView {
        implicitHeight: Math.min(contentHeight, 420)
        clip: true
        model: sheet.rows
        boundsBehavior: Flickable.StopAtBounds
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        delegate: ItemDelegate {
            objectName: "darkSheetRow"
            required property var modelData
            required property int index
            width: ListView.view.width
            height: 48
            background: Rectangle { color: parent.hovered ? "#2A2A30" : "transparent" }
            contentItem: Text {
                text: typeof modelData === "string" ? modelData : modelData.text
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 15
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                leftPadding: 12
            }
            onClicked: {
                const handler = sheet.onChosen
                const value = typeof modelData === "string" ? index : modelData.value
                sheet.close()
                if (handler)
                    handler(value)
            }
        }
    }
}
