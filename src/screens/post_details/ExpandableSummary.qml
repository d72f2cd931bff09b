import QtQuick
import QtQuick.Controls
import Velmora.Ui

// "خلاصه داستان: " and the summary, justified; collapsed to four lines with "…". When the text
// needs more than four lines at this width, "ادامه" (down arrow) expands it and "کمتر" (up arrow)
// collapses it again. A new summary starts collapsed.
Column {
    id: box
    property string summary
    property bool expanded: false
    readonly property string fullText: "خلاصه داستان: " + summary
    readonly property bool overflows: measure.lineCount > 4
    onSummaryChanged: expanded = false
    spacing: 6
    width: parent ? parent.width : 500

    Text {
        id: measure
        visible: false
        width: box.width
        text: box.fullText
        font: shown.font
        wrapMode: Text.Wrap
    }

    Text {
        id: shown
        objectName: "summaryText"
        width: box.width
        text: box.fullText
        color: Qt.rgba(0.94, 0.94, 0.96, 0.85)
        font.family: Theme.dana
        font.pixelSize: 15
        lineHeight: 1.35
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
        maximumLineCount: box.expanded ? 100000 : 4
        elide: Text.ElideRight
    }

    AbstractButton {
        objectName: "summaryToggle"
        visible: box.overflows
        width: toggleRow.implicitWidth
        height: 26
        onClicked: box.expanded = !box.expanded
        contentItem: Row {
            id: toggleRow
            spacing: 4
            Text {
                text: box.expanded ? "کمتر" : "ادامه"
                color: Theme.accentColor
                font.family: Theme.dana
                font.pixelSize: 14
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
            Image {
                source: box.expanded ? "img/chevron_up.svg" : "img/chevron_down.svg"
                sourceSize: Qt.size(18, 18)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
