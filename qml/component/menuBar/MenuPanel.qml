import QtQuick 2.15
import QtQuick.Controls 2.15

// A drop-down menu of the menu bar, in the scene's style, on its own background colour.
LazyMenu {
    id: menu
    property color panelColor: "#F0F0F0"

    // Menus open after the scene has been scaled, so they scale themselves.
    property real scalingRate: 1.0

    padding: 0
    delegate: MenuEntry {}
    onAboutToShow: scalingRate = MainLogic.getScalingRate()
    background: Rectangle {
        implicitWidth: 220 * menu.scalingRate
        color: menu.panelColor
        border.width: 1
        border.color: "#C8C8C8"
    }
}
