import QtQuick
import QtQuick.Controls
import Velmora.Ui

// A text button ("فراموشی رمز عبور؟", "ارسال دوباره کد", "ورود").
AbstractButton {
    id: button
    property color color: Theme.blueColor
    hoverEnabled: true
    implicitWidth: label.implicitWidth + 8
    implicitHeight: 30
    contentItem: Text {
        id: label
        text: button.text
        color: button.enabled ? button.color : Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 13
        font.weight: Font.Medium
        font.underline: button.hovered && button.enabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
