import QtQuick
import Velmora.Screens

DownloadManagerScreen {
    property var argument
    required property QtObject frames
    bloc: frames.downloadManager()
}
