import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// A labelled text field of the sign-in screen; `secret` hides the text behind "•" with an eye
// button that shows it. The text lives in the controller (`value`); edits go out through `edited`.
ColumnLayout {
    id: root
    property string label: ""
    property string note: ""          // greyed text after the label, e.g. "(اختیاری)"
    property string hint: ""
    property string value: ""
    property bool secret: false
    property bool revealed: false
    property bool leftToRight: false
    property int inputHints: Qt.ImhNone
    property alias field: input
    signal edited(string text)
    signal accepted()
    signal revealToggled()
    spacing: 6

    Row {
        spacing: 0
        Text {
            text: root.label
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Text {
            visible: root.note.length > 0
            text: root.note
            color: Theme.desktopMutedColor
            font.family: Theme.dana
            font.pixelSize: 13
        }
    }
    TextField {
        id: input
        Layout.fillWidth: true
        Layout.preferredHeight: 46
        text: root.value
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()
        placeholderText: root.hint
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 14
        echoMode: root.secret && !root.revealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: root.inputHints
        // The page is mirrored, so the alignments swap sides: an address reads from the left edge.
        horizontalAlignment: root.leftToRight ? TextInput.AlignRight : TextInput.AlignLeft
        // The eye sits at the line's start (the right, anchors being mirrored; paddings are not).
        leftPadding: 14
        rightPadding: root.secret ? 44 : 14
        background: Rectangle {
            radius: 12
            color: "#16161B"
            border.color: input.activeFocus ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
        }
        AbstractButton {
            visible: root.secret
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            onClicked: root.revealToggled()
            contentItem: Image {
                source: root.revealed ? "img/eye_off.svg" : "img/eye.svg"
                sourceSize: Qt.size(20, 20)
                fillMode: Image.Pad
            }
        }
    }
}
