import QtQuick 2.15
import QtQuick.Controls 2.15

// A drop-down menu of the menu bar on its own background colour.
Menu {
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
