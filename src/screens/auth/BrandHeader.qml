import QtQuick
import QtQuick.Layouts
import Velmora.Ui

// The logo, "به ولمورا خوش آمدید" and the line under it, centred.
ColumnLayout {
    spacing: 8
    Image {
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        source: "qrc:/Velmora/Ui/assets/img/logo_dark.svg"
        sourceSize: Qt.size(400, 96)
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "به ولمورا خوش آمدید"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 24
        font.weight: Font.ExtraBold
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "فیلم و سریال، هر جا هر وقت"
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.dana
        font.pixelSize: 14
    }
}
