import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// Shown when the start-up sequence failed: try again, support, and the downloads stay reachable.
Rectangle {
    id: dialog
    signal supportRequested()
    signal downloadsRequested()
    signal retryRequested()

    color: Qt.rgba(0, 0, 0, 0.55)
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: 460
        height: column.implicitHeight + 48
        radius: 20
        color: Theme.dialogColor

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/Velmora/Ui/assets/img/download/ic_cloud_offline.svg"
                sourceSize: Qt.size(110, 110)
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "شما آفلاین هستید!"
                color: "white"
                font.family: Theme.dana
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "می‌توانید محتوای از قبل دانلود شده را تماشا\nیا برای رفع مشکل با پشتیبانی در ارتباط باشید!"
                color: Qt.rgba(1, 1, 1, 0.8)
                font.family: Theme.vazir
                font.pixelSize: 14
                lineHeight: 1.3
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    Layout.fillWidth: true
                    text: "تلاش مجدد"
                    font.family: Theme.dana
                    onClicked: dialog.retryRequested()
                }
                Button {
                    Layout.fillWidth: true
                    text: "ارتباط با پشتیبانی"
                    font.family: Theme.dana
                    onClicked: dialog.supportRequested()
                }
                Button {
                    Layout.fillWidth: true
                    text: "دانلود ها"
                    font.family: Theme.dana
                    palette.button: Theme.blueColor
                    palette.buttonText: "black"
                    onClicked: dialog.downloadsRequested()
                }
            }
        }
    }
}
