import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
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

    Shape {
        id: disc
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: avatar.size; y2: avatar.size
                GradientStop { position: 0; color: Theme.desktopAccentDarkColor }
                GradientStop { position: 1; color: Theme.blueColor }
            }
            PathAngleArc {
                centerX: avatar.size / 2; centerY: avatar.size / 2
                radiusX: avatar.size / 2; radiusY: avatar.size / 2
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    Effects.DropShadow {
        anchors.fill: disc
        source: disc
        radius: 8
        samples: 17
        color: Qt.rgba(Theme.blueColor.r, Theme.blueColor.g, Theme.blueColor.b, 0.45)
        transparentBorder: true
        z: -1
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

    Image {
        id: picture
        anchors.fill: parent
        visible: false
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(avatar.size * 2, avatar.size * 2)
        asynchronous: true
        cache: true
    }
    Rectangle {
        id: circleMask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
    Effects.OpacityMask {
        anchors.fill: parent
        visible: picture.status === Image.Ready
        source: picture
        maskSource: circleMask
    }
}
