import QtQuick
import Velmora.Ui

// The user's avatar: a circle with a diagonal gradient from the dark accent (top left) to the
// accent (bottom right) and a soft accent glow. The picture at `source` covers it once loaded;
// until then, and when it fails or there is none, the initial shows.
Item {
    id: avatar
    property real size: 32
    property string source: ""
    property string initial: ""

    width: size
    height: size

    // The disc and its glow, drawn once as a picture (no layer or blur pass per frame).
    Image {
        anchors.centerIn: parent
        width: avatar.size * 1.5
        height: width
        source: "qrc:/Velmora/Screens/main/img/avatar_disc.svg"
        sourceSize: Qt.size(width, height)
    }

    Text {
        anchors.centerIn: parent
        visible: picture.status !== Image.Ready
        text: avatar.initial
        color: "white"
        font.family: Theme.dana
        font.pixelSize: Math.round(avatar.size * 0.4)
        font.weight: Font.ExtraBold
    }

    // Drawn through the disc below (opacity 0: its texture is still made).
    Image {
        id: picture
        anchors.fill: parent
        opacity: 0
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(avatar.size * 2, avatar.size * 2)
        asynchronous: true
        cache: true
    }
    RoundedPicture {
        anchors.fill: parent
        visible: picture.status === Image.Ready
        source: picture
        radius: width / 2
    }
}
