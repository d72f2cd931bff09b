import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The main button of a panel ("ورود", "ایجاد حساب کاربری").
Button {
    id: button
    implicitHeight: 48
    font.family: Theme.dana
    font.pixelSize: 15
    font.weight: Font.Bold
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.enabled ? "black" : Qt.rgba(0, 0, 0, 0.45)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 12
        color: button.enabled ? (button.down ? Qt.darker(Theme.accentColor, 1.15) : Theme.accentColor) : Qt.rgba(0.93, 0.75, 0.26, 0.35)
    }
}
