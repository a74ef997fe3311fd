import QtQuick 2.15
import QtQuick.Controls 2.15

// A drop-down menu of the menu bar, in the scene's style, on its own background colour.
LazyMenu {
    id: menu
    property color panelColor: "#F0F0F0"

    padding: 0
    delegate: MenuEntry {}
    background: Rectangle {
        implicitWidth: 220
        color: menu.panelColor
        border.width: 1
        border.color: "#C8C8C8"
    }
}
