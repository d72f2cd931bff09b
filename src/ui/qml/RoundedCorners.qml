import QtQuick

// Rounds the corners of the item it fills by drawing the surrounding colour over them (a ring
// whose inner edge is the rounded frame): no layer, no mask, so a long list of pictures stays
// cheap to draw. Put it above the picture, with the colour of what lies around it.
Rectangle {
    property real cornerRadius: 12
    // Wide enough to cover a square corner: the corner point lies radius·(√2 − 1) outside the arc.
    readonly property real ring: Math.ceil(cornerRadius * 0.5) + 1
    property color surroundColor: Theme.desktopBgColor

    anchors.margins: -ring
    radius: cornerRadius + ring
    color: "transparent"
    border.width: ring
    border.color: surroundColor
}
