import QtQuick
import QtQuick.Controls

// A modal dialog the user cannot dismiss by clicking outside; the caller closes it.
Popup {
    id: dialog
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    padding: 0
    background: Rectangle { color: Theme.dialogColor; radius: 12 }
    Overlay.modal: Rectangle { color: Theme.barrierColor }

    contentItem: Item {
        implicitWidth: 300
        implicitHeight: 300
        LoadingWidget {
            anchors.centerIn: parent
            showCaption: true
        }
    }
}
