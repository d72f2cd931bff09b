import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// "یا ورود با" (or the sign-up wording) between two lines, then the Google button.
ColumnLayout {
    id: root
    property string dividerText: "یا ورود با"
    property bool busy: false
    signal clicked()
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
        Text {
            text: root.dividerText
            color: Theme.desktopMutedColor
            font.family: Theme.dana
            font.pixelSize: 12
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
    }
    AbstractButton {
        id: button
        objectName: "googleButton"
        Layout.fillWidth: true
        Layout.preferredHeight: 46
        enabled: !root.busy
        hoverEnabled: true
        onClicked: root.clicked()
        background: Rectangle {
            radius: 12
            color: button.hovered ? "#1E1E25" : "#16161B"
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10
                Rectangle {
                    width: 26
                    height: 26
                    radius: 13
                    color: "white"
                    Image {
                        anchors.centerIn: parent
                        source: "img/google.svg"
                        sourceSize: Qt.size(18, 18)
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "گوگل"
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }
    }
}
