import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Core

// The update prompt: the alert (idle or after an error) or the progress card.
Rectangle {
    id: overlay
    required property var splashState
    readonly property var download: splashState.download
    readonly property bool downloading: download.kind === UpdateDownloadState.UpdateDownloadDownloading
                                        || download.kind === UpdateDownloadState.UpdateDownloadReady
    signal updateRequested()
    signal laterRequested()

    color: Qt.rgba(0, 0, 0, 0.7)
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: 420
        height: column.implicitHeight + 48
        radius: 20
        color: Theme.secondaryColor

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/Velmora/Ui/assets/img/refresh.svg"
                sourceSize: Qt.size(48, 48)
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "بروزرسانی اپلیکیشن"
                color: "white"
                font.family: Theme.dana
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "نسخه جدید اپلیکیشن آماده است."
                color: Qt.rgba(1, 1, 1, 0.85)
                font.family: Theme.vazir
                font.pixelSize: 14
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                visible: overlay.splashState.versionName.length > 0
                text: "نسخه: " + overlay.splashState.versionName
                color: Qt.rgba(1, 1, 1, 0.7)
                font.family: Theme.vazir
                font.pixelSize: 13
            }

            // Alert form.
            Text {
                Layout.fillWidth: true
                visible: !overlay.downloading && overlay.splashState.description.length > 0
                text: overlay.splashState.description
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: Theme.vazir
                font.pixelSize: 13
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                visible: !overlay.downloading && overlay.splashState.updateRequired
                text: "این بروز رسانی اجباریست."
                color: Theme.accentColor
                font.family: Theme.vazir
                font.pixelSize: 13
            }
            RowLayout {
                Layout.fillWidth: true
                visible: !overlay.downloading
                spacing: 12
                Button {
                    Layout.fillWidth: true
                    text: "بروزرسانی"
                    font.family: Theme.dana
                    palette.button: Theme.blueColor
                    palette.buttonText: "black"
                    onClicked: overlay.updateRequested()
                }
                Button {
                    Layout.fillWidth: true
                    visible: !overlay.splashState.updateRequired
                    text: "بی خیالش!"
                    font.family: Theme.dana
                    onClicked: overlay.laterRequested()
                }
            }

            // Progress form.
            Rectangle {
                Layout.fillWidth: true
                visible: overlay.downloading
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.15)
                Rectangle {
                    // Fills from the start of the line: the right edge in this mirrored layout.
                    anchors.left: parent.left
                    height: parent.height
                    radius: 2
                    width: parent.width * overlay.splashState.progressFraction
                    color: Theme.blueColor
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: overlay.downloading
                Text {
                    text: "درحال دانلود ..."
                    color: "white"
                    font.family: Theme.vazir
                    font.pixelSize: 13
                }
                Item { Layout.fillWidth: true }
                Text {
                    // A right-to-left mark first: the line starts with digits and Latin units,
                    // and would otherwise be laid out as a left-to-right paragraph.
                    text: "\u200F" + overlay.splashState.amountText
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.family: Theme.vazir
                    font.pixelSize: 13
                }
            }
            Button {
                Layout.fillWidth: true
                visible: overlay.downloading
                enabled: false
                text: "درحال دانلود"
                font.family: Theme.dana
            }
        }
    }
}
