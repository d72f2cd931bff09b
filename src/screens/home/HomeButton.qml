import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The buttons of the slides and banners: filled in the accent blue (with an optional icon), or
// translucent with an outline.
AbstractButton {
    id: button
    property bool filled: false
    // Icons drawn over each other (outer ring and inner mark), none when empty.
    property var icons: []

    hoverEnabled: true
    implicitHeight: 44
    implicitWidth: row.implicitWidth + 40

    background: Rectangle {
        radius: 12
        color: button.filled ? (button.hovered ? Qt.lighter(Theme.blueColor, 1.1) : Theme.blueColor)
                             : (button.hovered ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.08))
        border.color: button.filled ? "transparent" : Qt.rgba(1, 1, 1, 0.45)
        border.width: 1
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Item {
                visible: button.icons.length > 0
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: button.icons
                    delegate: Image {
                        required property string modelData
                        anchors.fill: parent
                        source: "qrc:/Velmora/Ui/assets/img/" + modelData + ".svg"
                        sourceSize: Qt.size(22, 22)
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.filled ? "black" : "white"
                font.family: Theme.dana
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }
}
