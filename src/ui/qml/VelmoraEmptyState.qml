import QtQuick

// Centred empty-box illustration with a message below it.
Column {
    id: root
    property string message
    spacing: 24

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/Velmora/Ui/assets/img/download_empty_smiley.svg"
        sourceSize: Qt.size(150, 150)
        width: 150
        height: 150
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.message
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.dana
        font.pixelSize: 20
        horizontalAlignment: Text.AlignHCenter
    }
}
