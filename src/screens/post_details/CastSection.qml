import QtQuick
import Velmora.Ui

// "لیست بازیگران" and a draggable strip of cast and crew: round pictures (or the initial), the
// name and the role; a member with an id and a type opens the listing of their titles.
Column {
    id: section
    required property QtObject controller
    readonly property QtObject c: controller
    spacing: 16

    Text {
        text: "لیست بازیگران"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 22
        font.weight: Font.Bold
    }

    Text {
        visible: !section.c.detailsLoading && section.c.cast.length === 0
        text: "بازیگری ثبت نشده است"
        color: Theme.desktopMutedColor
        font.family: Theme.dana
        font.pixelSize: 14
    }

    ListView {
        objectName: "castStrip"
        visible: section.c.detailsLoading || section.c.cast.length > 0
        width: parent.width
        height: 180
        orientation: ListView.Horizontal
        spacing: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.c.detailsLoading ? 8 : section.c.cast
        delegate: Item {
            id: member
            required property var modelData
            required property int index
            readonly property bool placeholder: section.c.detailsLoading
            width: 120
            height: 180

            Rectangle {
                id: disc
                width: 120
                height: 120
                radius: 60
                color: member.placeholder ? Qt.rgba(1, 1, 1, 0.08) : "#26262E"
                Text {
                    anchors.centerIn: parent
                    visible: !member.placeholder && !picture.ready
                    text: member.placeholder ? "" : member.modelData.initial
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 40
                    font.weight: Font.Bold
                }
                NetworkImage {
                    id: picture
                    anchors.fill: parent
                    visible: !member.placeholder && ready
                    source: member.placeholder ? "" : member.modelData.avatar
                    radius: 60
                }
            }
            Text {
                anchors.top: disc.bottom
                anchors.topMargin: 10
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: member.placeholder ? "" : member.modelData.name
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 14
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                anchors.top: disc.bottom
                anchors.topMargin: 32
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: member.placeholder ? "" : member.modelData.role
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MouseArea {
                anchors.fill: parent
                enabled: !member.placeholder && member.modelData.clickable
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: section.c.openCast(member.index)
            }
        }
    }
}
