import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The QR easy-login panel beside the sign-in panel: 280 wide expanded, 150 collapsed (200 ms).
// Expanded it waits with a loading indicator until the channel brings a code, then shows the QR
// image, the login code with a copy button, and "دریافت کد جدید".
Rectangle {
    id: root
    required property QtObject controller
    readonly property bool expanded: controller.qrExpanded
    readonly property bool hasData: controller.qrData.length > 0
    width: expanded ? 280 : 150
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    implicitHeight: expanded ? expandedColumn.implicitHeight + 40 : collapsedColumn.implicitHeight + 40
    radius: 20
    color: "#111116"
    border.color: Qt.rgba(0.93, 0.75, 0.26, 0.25)
    clip: true

    // Collapsed: a tap anywhere opens it.
    AbstractButton {
        anchors.fill: parent
        visible: !root.expanded
        onClicked: root.controller.expandQr()
    }
    ColumnLayout {
        id: collapsedColumn
        visible: !root.expanded
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "img/qr.svg"
            sourceSize: Qt.size(40, 40)
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "ورود آسان"
            color: Theme.desktopInkColor
            font.family: Theme.dana
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "با اسکن کد QR وارد شوید"
            color: Theme.desktopMutedColor
            font.family: Theme.dana
            font.pixelSize: 12
        }
    }

    ColumnLayout {
        id: expandedColumn
        visible: root.expanded
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "ورود آسان"
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            AbstractButton {
                objectName: "qrCollapse"
                implicitWidth: 26
                implicitHeight: 26
                onClicked: root.controller.collapseQr()
                contentItem: Image {
                    source: "img/close.svg"
                    sourceSize: Qt.size(16, 16)
                    fillMode: Image.Pad
                }
            }
        }

        LoadingWidget {
            visible: !root.hasData
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 180
        }

        Rectangle {
            visible: root.hasData
            Layout.alignment: Qt.AlignHCenter
            width: 196
            height: 196
            radius: 12
            color: "white"
            Image {
                objectName: "qrImage"
                anchors.centerIn: parent
                width: 180
                height: 180
                smooth: false
                cache: false
                source: root.hasData ? "image://qr/" + encodeURIComponent(root.controller.qrData) : ""
                sourceSize: Qt.size(180, 180)
                fillMode: Image.PreserveAspectFit
            }
        }
        Text {
            visible: root.hasData
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.3
            text: "با دوربین گوشی هوشمند خود این کد را اسکن کنید، یا کد ورود زیر را در سایت یا اپلیکیشن موبایل ولمورا وارد کنید."
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.dana
            font.pixelSize: 12
        }
        ColumnLayout {
            visible: root.hasData && root.controller.loginCode.length > 0
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "کد ورود"
                color: Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 12
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                LayoutMirroring.enabled: false
                TextEdit {
                    objectName: "loginCode"
                    text: root.controller.loginCode
                    readOnly: true
                    selectByMouse: true
                    color: Theme.accentColor
                    selectionColor: Theme.desktopAccentDarkColor
                    font.family: Theme.dana
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 3
                }
                AbstractButton {
                    objectName: "copyLoginCode"
                    implicitWidth: 34
                    implicitHeight: 34
                    hoverEnabled: true
                    onClicked: root.controller.copyLoginCode()
                    background: Rectangle {
                        radius: 10
                        color: parent.hovered ? "#25252D" : "#1B1B22"
                    }
                    contentItem: Image {
                        source: "img/copy.svg"
                        sourceSize: Qt.size(18, 18)
                        fillMode: Image.Pad
                    }
                }
            }
        }
        Button {
            visible: root.hasData
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            text: "دریافت کد جدید"
            font.family: Theme.dana
            font.pixelSize: 13
            onClicked: root.controller.refreshQr()
            contentItem: Text {
                text: parent.text
                font: parent.font
                color: Theme.accentColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 12
                color: "transparent"
                border.color: Theme.accentColor
            }
        }
        Item { Layout.preferredHeight: 4 }
    }
}
