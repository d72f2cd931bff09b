import QtQuick
import QtQuick.Controls
import Velmora.Ui

// The player's settings panel at the right edge, 433 wide: "تنظیمات" with its close button, then
// the speed, the subtitle background and text colours, the font (chips; the current one
// highlighted), the text size and the distance from the bottom (sliders showing the value) and
// "بازنشانی تنظیمات". Every change goes to PlayerSettings, which stores it.
Rectangle {
    id: panel
    objectName: "playerSettingsPanel"
    // PlayerSettings.
    required property QtObject settings
    signal closeRequested()

    width: 433
    color: Qt.rgba(0.07, 0.07, 0.08, 0.96)

    // Swallows clicks so they do not reach the player under the panel.
    MouseArea { anchors.fill: parent }

    component SectionTitle: Text {
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 15
        font.weight: Font.Bold
    }

    component Chips: Flow {
        id: chips
        property var texts: []
        property int current: -1
        signal picked(int index)
        width: parent.width
        spacing: 8
        Repeater {
            model: chips.texts
            delegate: AbstractButton {
                id: chip
                required property string modelData
                required property int index
                implicitHeight: 34
                implicitWidth: chipText.implicitWidth + 28
                hoverEnabled: true
                onClicked: chips.picked(index)
                background: Rectangle {
                    radius: 17
                    color: chip.index === chips.current ? Theme.accentColor : (chip.hovered ? "#2E2E34" : "#232328")
                }
                contentItem: Text {
                    id: chipText
                    text: chip.modelData
                    color: chip.index === chips.current ? Theme.desktopBgColor : Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    component ValueSlider: Row {
        id: row
        property int from: 0
        property int to: 100
        property int value: 0
        signal moved(real value)
        width: parent.width
        spacing: 12
        Slider {
            id: slider
            width: row.width - valueText.width - row.spacing
            from: row.from
            to: row.to
            stepSize: 1
            value: Math.max(row.from, Math.min(row.to, row.value))
            onMoved: row.moved(slider.value)
        }
        Text {
            id: valueText
            width: 40
            anchors.verticalCenter: slider.verticalCenter
            text: Math.round(Math.max(row.from, Math.min(row.to, row.value)))
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        // Right to left inside; the panel itself stays where its page anchors it.
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        contentWidth: width
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 14

            Item {
                width: parent.width
                height: 40
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    text: "تنظیمات"
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                AbstractButton {
                    objectName: "playerSettingsClose"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    implicitWidth: 36
                    implicitHeight: 36
                    onClicked: panel.closeRequested()
                    background: Rectangle { radius: 18; color: "#232328" }
                    contentItem: Item {
                        Image {
                            anchors.centerIn: parent
                            source: "qrc:/Velmora/Screens/stream_choice/img/close.svg"
                            sourceSize: Qt.size(18, 18)
                        }
                    }
                }
            }

            SectionTitle { text: "سرعت پخش" }
            Chips {
                texts: panel.settings.speedChips
                current: panel.settings.speedIndex
                onPicked: index => panel.settings.setSpeedIndex(index)
            }
            SectionTitle { text: "رنگ پس زمینه زیرنویس" }
            Chips {
                texts: panel.settings.bgColorChips
                current: panel.settings.bgColorIndex
                onPicked: index => panel.settings.setBgColorIndex(index)
            }
            SectionTitle { text: "رنگ زیرنویس" }
            Chips {
                texts: panel.settings.textColorChips
                current: panel.settings.textColorIndex
                onPicked: index => panel.settings.setTextColorIndex(index)
            }
            SectionTitle { text: "فونت" }
            Chips {
                texts: panel.settings.fontChips
                current: panel.settings.fontIndex
                onPicked: index => panel.settings.setFontIndex(index)
            }
            SectionTitle { text: "اندازه متن" }
            ValueSlider {
                from: panel.settings.minSize
                to: panel.settings.maxSize
                value: panel.settings.size
                onMoved: value => panel.settings.setSize(value)
            }
            SectionTitle { text: "فاصله زیرنویس از پائین" }
            ValueSlider {
                from: panel.settings.minMargin
                to: panel.settings.maxMargin
                value: panel.settings.margin
                onMoved: value => panel.settings.setMargin(value)
            }
            AbstractButton {
                objectName: "playerSettingsReset"
                width: parent.width
                implicitHeight: 44
                onClicked: panel.settings.reset()
                background: Rectangle { radius: 12; color: "transparent"; border.color: Theme.accentColor }
                contentItem: Text {
                    text: "بازنشانی تنظیمات"
                    color: Theme.accentColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
