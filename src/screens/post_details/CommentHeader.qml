import QtQuick
import Velmora.Ui

// A comment's author in bold and, at the far end, its date when there is one (anchors are
// mirrored: left is the reading start).
Item {
    id: header
    property string author
    property string date
    implicitHeight: 22
    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: header.author
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 14
        font.weight: Font.Bold
    }
    Text {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: header.date.length > 0
        text: header.date
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 12
    }
}
