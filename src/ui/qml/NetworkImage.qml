import QtQuick
import Velmora.Ui

// A picture from the network (poster, background, avatar): loaded through the shared image cache,
// decoded off the interface thread at the size it is shown, and drawn over the page background,
// which is all that shows while it loads, when it is missing and when it fails. With a radius the
// corners are rounded (the picture then fills the item, cropped in the middle), without a layer.
Item {
    id: root
    property url source
    property int fillMode: Image.PreserveAspectCrop
    property color placeholderColor: Theme.backgroundColor
    property real radius: 0
    property alias status: image.status
    readonly property bool ready: image.status === Image.Ready

    Rectangle {
        anchors.fill: parent
        color: root.placeholderColor
        radius: root.radius
        visible: !root.ready
    }

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        asynchronous: true
        fillMode: root.fillMode
        // Decode no larger than shown (device pixels): a 1,000-pixel poster in a 150-pixel card
        // is decoded at 150.
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio),
                            Math.ceil(root.height * Screen.devicePixelRatio))
        visible: root.ready
        // Rounded, it is drawn by the outline below (opacity 0: its texture is still made).
        opacity: root.radius > 0 ? 0 : 1
        smooth: true
        mipmap: false
    }

    RoundedPicture {
        anchors.fill: parent
        visible: root.radius > 0 && root.ready
        source: root.radius > 0 ? image : null
        radius: root.radius
    }
}
