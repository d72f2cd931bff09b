import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Core

// "ثبت گزارش جدید": the subject drop-down and the description, sent with "ارسال گزارش پشتیبانی".
// Its ReportCubit lives while the dialog is open. Validation and service messages show in a
// snackbar and the typed text stays; an accepted report closes the dialog with its message.
Popup {
    id: dialog
    objectName: "reportDialog"
    required property QtObject controller
    property QtObject cubit: null
    property string lastFeedback: ""

    function openFor() {
        dialog.lastFeedback = ""
        description.text = ""
        dialog.cubit = dialog.controller.createReportCubit(dialog)
        dialog.open()
    }
    onClosed: {
        if (dialog.cubit) {
            dialog.cubit.close()
            dialog.cubit.destroy()
            dialog.cubit = null
        }
    }

    Connections {
        target: dialog.cubit
        function onStateChanged() {
            const message = dialog.cubit.feedbackMessage
            if (message.length > 0 && message !== dialog.lastFeedback) {
                if (dialog.cubit.submitted) {
                    dialog.close()
                    Snackbar.showReplacing(message)
                    return
                }
                Snackbar.show(message)
                dialog.cubit.clearFeedback()
            }
            dialog.lastFeedback = dialog.cubit ? dialog.cubit.feedbackMessage : ""
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(624, parent ? parent.width - 48 : 624)
    padding: 28
    Overlay.modal: Rectangle { color: Theme.barrierColor }
    background: Rectangle { radius: 20; color: Theme.dialogColor }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "ثبت گزارش جدید"
                color: Theme.desktopInkColor
                font.family: Theme.dana
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            AbstractButton {
                objectName: "reportClose"
                implicitWidth: 32
                implicitHeight: 32
                onClicked: dialog.close()
                contentItem: Image { source: "img/close.svg"; sourceSize: Qt.size(20, 20); fillMode: Image.Pad }
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.cubit && dialog.cubit.isLoadingDepartments
            running: visible
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: dialog.cubit && !dialog.cubit.isLoadingDepartments && dialog.cubit.departmentsError.length > 0
            Text {
                Layout.fillWidth: true
                text: dialog.cubit ? dialog.cubit.departmentsError : ""
                color: Theme.failedColor
                font.family: Theme.dana
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "تلاش مجدد"
                font.family: Theme.dana
                onClicked: dialog.cubit.loadDepartments()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            visible: dialog.cubit && !dialog.cubit.isLoadingDepartments && dialog.cubit.departmentsError.length === 0

            Text { text: "عنوان گزارش"; color: Theme.desktopInkColor; font.family: Theme.dana; font.pixelSize: 14 }
            ComboBox {
                id: subject
                objectName: "reportSubject"
                Layout.fillWidth: true
                model: dialog.cubit ? dialog.cubit.departments : []
                textRole: "name"
                currentIndex: dialog.cubit ? dialog.cubit.selectedIndex : -1
                displayText: currentIndex < 0 ? "مثال: عدم لود زیرنویس سریال" : currentText
                font.family: Theme.dana
                onActivated: index => dialog.cubit.selectDepartmentAt(index)
            }
            Text { text: "توضیحات گزارش"; color: Theme.desktopInkColor; font.family: Theme.dana; font.pixelSize: 14 }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 5 * 24 + 20
                Layout.maximumHeight: 8 * 24 + 20
                TextArea {
                    id: description
                    objectName: "reportDescription"
                    placeholderText: "لطفاً جزییات مشکل خود را بنویسید..."
                    placeholderTextColor: Theme.desktopMutedColor
                    color: Theme.desktopInkColor
                    font.family: Theme.dana
                    font.pixelSize: 14
                    wrapMode: TextArea.Wrap
                    background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.06); border.color: Qt.rgba(1, 1, 1, 0.12) }
                }
            }
            AbstractButton {
                objectName: "reportSend"
                Layout.fillWidth: true
                implicitHeight: 46
                enabled: dialog.cubit && !dialog.cubit.isSubmitting
                onClicked: dialog.cubit.submit(description.text)
                background: Rectangle { radius: 12; color: Theme.accentColor }
                contentItem: Item {
                    Text {
                        anchors.centerIn: parent
                        visible: !(dialog.cubit && dialog.cubit.isSubmitting)
                        text: "ارسال گزارش پشتیبانی"
                        color: Theme.desktopBgColor
                        font.family: Theme.dana
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: dialog.cubit && dialog.cubit.isSubmitting
                        running: visible
                        width: 26
                        height: 26
                    }
                }
            }
        }
    }
}
