import QtQuick

// Text drawn twice at the same place: first a black outline 3 pixels wide (hidden from
// accessibility), then the fill on top; centred. textScale enlarges both alike (subtitles).
Item {
    id: root
    property string text
    property color color: "white"
    property font font
    property real textScale: 1.0
    implicitWidth: fill.implicitWidth
    implicitHeight: fill.implicitHeight

    component Layer: Text {
        text: root.text
        font.family: root.font.family
        font.weight: root.font.weight
        font.italic: root.font.italic
        font.pixelSize: Math.max(1, Math.round((root.font.pixelSize > 0 ? root.font.pixelSize : 16) * root.textScale))
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Item {
        anchors.fill: parent
        Accessible.ignored: true
        // The outline: the text in black shifted to every point of a 3-pixel ring, with Qt's own
        // one-pixel outline filling the gaps between them.
        Repeater {
            model: [[-3, 0], [3, 0], [0, -3], [0, 3], [-2, -2], [2, -2], [-2, 2], [2, 2]]
            Layer {
                required property var modelData
                x: modelData[0]
                y: modelData[1]
                width: root.width
                height: root.height
                color: "black"
                style: Text.Outline
                styleColor: "black"
                Accessible.ignored: true
            }
        }
    }
    Layer {
        id: fill
        anchors.fill: parent
        color: root.color
    }
}
