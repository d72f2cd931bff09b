import QtQuick

// Text drawn with a black outline 3 pixels wide under the fill, centred (used over video).
Item {
    id: root
    property string text
    property color color: "white"
    property font font
    implicitWidth: fill.implicitWidth
    implicitHeight: fill.implicitHeight

    Text {
        anchors.fill: parent
        text: root.text
        font: root.font
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "black"
        style: Text.Outline
        styleColor: "black"
        Accessible.ignored: true
        // A thicker outline: the same text offset in the four directions.
        Repeater {
            model: [[-2, 0], [2, 0], [0, -2], [0, 2]]
            Text {
                required property var modelData
                x: modelData[0]
                y: modelData[1]
                width: parent.width
                text: root.text
                font: root.font
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "black"
                Accessible.ignored: true
            }
        }
    }
    Text {
        id: fill
        anchors.fill: parent
        text: root.text
        font: root.font
        color: root.color
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
