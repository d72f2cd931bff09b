import QtQuick
import QtQuick.Controls

// "مشاهده همه" with a small left arrow, laid out left to right.
AbstractButton {
    id: button
    hoverEnabled: true
    LayoutMirroring.enabled: false
    implicitWidth: row.implicitWidth + 8
    implicitHeight: 32

    contentItem: Row {
        id: row
        spacing: 6
        layoutDirection: Qt.LeftToRight
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Velmora/Ui/assets/img/arrow_left.svg"
            sourceSize: Qt.size(16, 16)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "مشاهده همه"
            color: button.hovered ? Theme.blueColor : Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 14
        }
    }
    background: Item {}
}
