import QtQuick
import QtQuick.Controls
import Velmora.Ui

// Six one-digit boxes, left to right even inside the right-to-left page. What a box accepts,
// where the focus goes and when the code is submitted is the controller's rule.
Row {
    id: root
    required property QtObject controller
    property int boxSize: 48
    spacing: 10
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    function focusBox(index) {
        const box = boxes.itemAt(index)
        if (box)
            box.forceActiveFocus()
    }

    Connections {
        target: root.controller
        function onOtpFocusRequested(index) { root.focusBox(index) }
    }

    Repeater {
        id: boxes
        model: 6
        delegate: TextField {
            id: box
            required property int index
            objectName: "otpBox" + index
            width: root.boxSize
            height: root.boxSize + 4
            text: root.controller.otpDigits[index]
            onTextEdited: root.controller.otpEdited(index, text)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace && box.text.length === 0) {
                    root.controller.otpBackspace(index)
                    event.accepted = true
                }
            }
            inputMethodHints: Qt.ImhDigitsOnly
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 20
            font.weight: Font.Bold
            padding: 0
            background: Rectangle {
                radius: 12
                color: "#16161B"
                border.width: box.activeFocus ? 2 : 1
                border.color: box.activeFocus ? Theme.accentColor : (box.text.length > 0 ? Qt.rgba(0.93, 0.75, 0.26, 0.5) : Qt.rgba(1, 1, 1, 0.1))
            }
        }
    }
}
