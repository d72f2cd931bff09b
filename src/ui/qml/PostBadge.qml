import QtQuick

// A small framed icon on a poster (the subtitle and dubbed badges).
Rectangle {
    property string icon
    width: 22
    height: 20
    radius: 6
    color: Qt.rgba(0, 0, 0, 0.55)
    border.color: Qt.rgba(1, 1, 1, 0.25)
    Image {
        anchors.centerIn: parent
        source: "qrc:/Velmora/Ui/assets/img/" + parent.icon + ".svg"
        sourceSize: Qt.size(14, 14)
    }
}
