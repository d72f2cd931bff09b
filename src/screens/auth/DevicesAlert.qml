import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The device limit: the account's devices, one row each; a row signs that device out (its
// position), the red button every device (-1). A tap outside closes it without a choice.
Popup {
    id: dialog
    // [{label, icon}] in the service's order.
    property var devices: []
    property int chosen: -2
    signal selected(int position)
    signal dismissed()
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 380
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 16; color: Theme.dialogColor }
    onAboutToShow: chosen = -2
    onClosed: {
        if (chosen === -2)
            dismissed()
        else
            selected(chosen)
    }

    function choose(position) {
        chosen = position
        close()
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "سقف مجاز استفاده"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "برای ورود به حساب کاربری خود باید از یکی از دستگاه های زیر خارج شوید"
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.dana
            font.pixelSize: 13
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(280, contentHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.devices
            spacing: 6
            delegate: AbstractButton {
                id: row
                required property var modelData
                required property int index
                objectName: "deviceRow" + index
                width: list.width
                height: 48
                hoverEnabled: true
                onClicked: dialog.choose(index)
                background: Rectangle {
                    radius: 10
                    color: row.hovered ? "#34343C" : "#24242A"
                }
                contentItem: RowLayout {
                    spacing: 12
                    Item { Layout.preferredWidth: 2 }
                    Image {
                        source: "img/" + row.modelData.icon + ".svg"
                        sourceSize: Qt.size(22, 22)
                    }
                    Text {
                        Layout.maximumWidth: 260
                        Layout.fillWidth: true
                        text: row.modelData.label
                        // Beside the icon whatever script the name is in (a Latin name would
                        // otherwise sit at the far end of its 260 pixels).
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 14
                    }
                }
            }
        }
        TextLinkButton {
            objectName: "signOutAllDevices"
            Layout.alignment: Qt.AlignHCenter
            text: "خارج شوید از همه دستگاه ها"
            color: Theme.failedColor
            onClicked: dialog.choose(-1)
        }
    }
}
