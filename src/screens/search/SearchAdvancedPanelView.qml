import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The advanced search panel: the heading "جست و جوی پیشرفته", four rows of fields (drop-downs with
// their label at the reading start and the choice at the end, two name fields, the dubbed-only
// box) and the full-width submit button. A choice applies to the panel only; a press outside
// the panel closes it without applying anything.
Popup {
    id: panel
    // The panel's fields (SearchAdvancedPanel), or null while closed.
    property QtObject fields: null
    readonly property var titles: fields ? fields.titles : ({})
    signal submitted()

    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle {
        radius: 16
        color: "#141419"
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    component Choice: FilterDropDown {
        required property string field
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        title: panel.titles[field] || ""
        choice: panel.fields ? panel.fields.labels[field] : ""
        items: panel.fields ? panel.fields.items[field] : []
        onChosen: value => panel.fields.choose(field, value)
    }
    component NameField: TextField {
        required property string field
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 44
        placeholderText: panel.titles[field] || ""
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.45)
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 13
        leftPadding: 14
        rightPadding: 14
        background: Rectangle {
            radius: 10
            color: "#16161B"
            border.color: parent.activeFocus ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        enabled: panel.fields !== null

        Text {
            text: panel.titles.heading || ""
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        RowLayout {
            spacing: 10
            Choice { field: "genre" }
            Choice { field: "ageRate" }
            Choice { field: "type" }
        }
        RowLayout {
            spacing: 10
            Choice { field: "imdb" }
            Choice { field: "language" }
            Choice { field: "country" }
        }
        RowLayout {
            spacing: 10
            NameField {
                field: "director"
                text: panel.fields ? panel.fields.director : ""
                onTextEdited: panel.fields.director = text
            }
            NameField {
                field: "actor"
                text: panel.fields ? panel.fields.actor : ""
                onTextEdited: panel.fields.actor = text
            }
            Choice { field: "orderBy" }
        }
        RowLayout {
            spacing: 10
            Choice { field: "yearFrom" }
            Choice { field: "yearTo" }
            AbstractButton {
                id: dubbedBox
                objectName: "dubbedBox"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 44
                hoverEnabled: true
                readonly property bool on: panel.fields ? panel.fields.dubbed : false
                onClicked: panel.fields.toggleDubbed()
                background: Rectangle {
                    radius: 10
                    color: dubbedBox.hovered ? "#1D1D24" : "#16161B"
                    border.color: dubbedBox.on ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.08)
                }
                contentItem: Item {
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.titles.dubbed || ""
                        color: Theme.desktopInkColor
                        font.family: Theme.dana
                        font.pixelSize: 13
                    }
                    // The switch only shows the state; the whole box toggles it.
                    Rectangle {
                        objectName: "dubbedSwitch"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 22
                        radius: 11
                        color: dubbedBox.on ? Theme.blueColor : Qt.rgba(1, 1, 1, 0.15)
                        Rectangle {
                            width: 16
                            height: 16
                            radius: 8
                            anchors.verticalCenter: parent.verticalCenter
                            x: dubbedBox.on !== dubbedBox.mirrored ? parent.width - width - 3 : 3
                            color: "white"
                            Behavior on x { NumberAnimation { duration: 120 } }
                        }
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        Button {
            objectName: "advancedSubmit"
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            onClicked: panel.submitted()
            background: Rectangle { radius: 12; color: parent.hovered ? "#4FC3F7" : Theme.blueColor }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/Velmora/Screens/search/img/search_magnifer.svg"
                        sourceSize: Qt.size(18, 18)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.titles.heading || ""
                        color: "black"
                        font.family: Theme.dana
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
}
