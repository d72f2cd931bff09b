pragma Singleton
import QtQuick

// Named colours, font families and text sizes shared by every screen.
QtObject {
    readonly property color blueColor: "#29B6F6"
    readonly property color desktopAccentDarkColor: "#12516E"
    readonly property color desktopBgColor: "#0B0B0D"
    readonly property color desktopSidebarBorderColor: "#1B1B22"
    readonly property color desktopHeaderBorderColor: "#181820"
    readonly property color desktopInkColor: "#F0F0F4"
    readonly property color desktopMutedColor: "#666666"
    readonly property color backgroundColor: "#141218"
    readonly property color secondaryColor: "#191919"
    readonly property color bgDarkColor: "#323232"
    readonly property color purpleGrey80: "#CCC2DC"
    readonly property color yellowColor: "#F5C518"
    readonly property color accentColor: "#EDC043"
    readonly property color redColor: "#F45050"
    readonly property color failedColor: "#F44336"
    readonly property color appSurface3Color: "#2D2519"
    readonly property color errorColor: "#CF6679"

    readonly property color windowColor: "#121216"
    readonly property color supportBgColor: "#0C0C14"
    readonly property color dialogColor: "#2B2B2B"
    // The veil behind modal dialogs: black at 55 %.
    readonly property color barrierColor: Qt.rgba(0, 0, 0, 0.55)

    readonly property string dana: "dana"
    readonly property string vazir: "vazir"
    readonly property string iransans: "iransans"

    readonly property int titleLarge: 32
    readonly property int titleMedium: 24
    readonly property int titleSmall: 16
    readonly property int bodyLarge: 14
    readonly property int bodyMedium: 14
    readonly property int bodySmall: 12
}
