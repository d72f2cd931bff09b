import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Ui

// The header strip: product name, the three main links, search, the bell with its unread dot,
// and the account controls with the hover profile menu.
Rectangle {
    id: header
    required property QtObject frame
    required property QtObject router

    color: Theme.desktopBgColor
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.desktopHeaderBorderColor }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 24
        text: "ولمورا"
        color: Theme.desktopInkColor
        font.family: Theme.dana
        font.pixelSize: 24
        font.weight: Font.ExtraBold
        TapHandler { onTapped: header.router.go("/main") }
    }

    Row {
        anchors.centerIn: parent
        spacing: 28
        Repeater {
            model: header.frame.headerLinks
            Text {
                required property var modelData
                text: modelData.label
                color: modelData.current ? Theme.desktopInkColor : Theme.desktopMutedColor
                font.family: Theme.dana
                font.pixelSize: 15
                TapHandler { onTapped: header.router.go(parent.modelData.path) }
            }
        }
    }

    Row {
        id: accountRow
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 20
        spacing: 14

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Velmora/Ui/assets/img/header_search.svg"
            sourceSize: Qt.size(22, 22)
            TapHandler { onTapped: header.router.go("/search") }
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 24; height: 24
            Image { anchors.centerIn: parent; source: "qrc:/Velmora/Ui/assets/img/header_bell.svg"; sourceSize: Qt.size(22, 22) }
            Rectangle {
                visible: header.frame.haveUnreadNotif
                width: 7; height: 7; radius: 3.5
                color: Theme.blueColor
                anchors.top: parent.top
                anchors.right: parent.right
            }
            TapHandler { onTapped: header.router.go("/notifications") }
        }
        Button {
            anchors.verticalCenter: parent.verticalCenter
            text: header.frame.accountButtonText
            font.family: Theme.dana
            palette.button: Theme.blueColor
            palette.buttonText: "black"
            onClicked: header.frame.openAccountButton()
        }
        HeaderAvatar {
            id: avatar
            visible: header.frame.loggedIn
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            source: header.frame.avatarUrl
            initial: header.frame.avatarInitial
            HoverHandler { onHoveredChanged: hovered ? header.frame.pointerEntered("avatar") : header.frame.pointerLeft("avatar") }
            TapHandler { onTapped: header.frame.openProfile() }
        }
    }

    // The hover menu floats above the page, 10 below the avatar.
    Popup {
        id: menu
        visible: header.frame.menuVisible && header.frame.loggedIn
        // Its left edge 8 to the left of the avatar's left edge (x is never mirrored).
        x: accountRow.x + avatar.x - 8
        y: 54 + 10 - 11
        width: 280
        padding: 16
        closePolicy: Popup.CloseOnPressOutside
        onClosed: header.frame.hideMenu()
        background: Rectangle { color: Theme.dialogColor; radius: 14; border.color: Qt.rgba(1, 1, 1, 0.08) }
        contentItem: ColumnLayout {
            spacing: 10
            HoverHandler { onHoveredChanged: hovered ? header.frame.pointerEntered("panel") : header.frame.pointerLeft("panel") }
            Text {
                Layout.fillWidth: true
                text: header.frame.subscriptionText
                color: header.frame.haveVip ? "#4CAF50" : Theme.desktopMutedColor
                wrapMode: Text.Wrap
                font.family: Theme.vazir
                font.pixelSize: 13
            }
            Button {
                Layout.fillWidth: true
                text: header.frame.subscriptionButtonText
                font.family: Theme.dana
                palette.buttonText: Theme.blueColor
                background: Rectangle { radius: 8; color: "transparent"; border.color: Theme.blueColor }
                onClicked: header.frame.openSubscription()
            }
            RowLayout {
                spacing: 8
                HeaderAvatar {
                    size: 36
                    source: header.frame.avatarUrl
                    initial: header.frame.avatarInitial
                }
                // The name next to the avatar and the badge right after it, at the line's start.
                Text {
                    text: header.frame.userName
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.maximumWidth: 150
                    font.family: Theme.dana
                    font.pixelSize: 14
                }
                Rectangle {
                    radius: 8; height: 20; width: badge.implicitWidth + 12
                    color: header.frame.haveVip ? Qt.rgba(0.3, 0.7, 0.3, 0.25) : Qt.rgba(1, 1, 1, 0.1)
                    Text { id: badge; anchors.centerIn: parent; text: header.frame.vipBadgeText; color: "white"; font.family: Theme.vazir; font.pixelSize: 11 }
                }
                Item { Layout.fillWidth: true }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
            Repeater {
                model: header.frame.menuItems
                Rectangle {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    height: 36
                    radius: 8
                    color: itemHover.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    HoverHandler { id: itemHover }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        // The start of the line: the right edge in this mirrored layout.
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        spacing: 10
                        Image { source: "qrc:/Velmora/Ui/" + parent.parent.modelData.icon; sourceSize: Qt.size(18, 18); anchors.verticalCenter: parent.verticalCenter }
                        Text { text: parent.parent.modelData.label; color: "white"; font.family: Theme.dana; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                    }
                    TapHandler { onTapped: header.frame.openMenuItem(parent.index) }
                }
            }
        }
    }
}
