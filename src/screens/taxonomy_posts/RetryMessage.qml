import QtQuick
import QtQuick.Controls
import Velmora.Ui

// A failed load: the message, centred, and the text button "تلاش مجدد".
Column {
    id: root
    property string message
    signal retry()
    spacing: 12

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 520)
        text: root.message
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    AbstractButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        hoverEnabled: true
        padding: 8
        onClicked: root.retry()
        contentItem: Text {
            text: "تلاش مجدد"
            color: Theme.blueColor
            font.family: Theme.dana
            font.pixelSize: 15
            font.weight: Font.Medium
            font.underline: parent.hovered
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
