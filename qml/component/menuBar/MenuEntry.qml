import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../BaseControl"

// One entry of a menu: 35 pixels high, text indented 14 pixels, white on the accent while
// highlighted. An action may carry `keyText`, the shortcut shown at the right.
MenuItem {
    id: entry
    // Menus open after the scene has been scaled, so they scale themselves.
    property real scalingRate: MainLogic.getScalingRate()

    implicitWidth: 220 * scalingRate
    implicitHeight: 35 * scalingRate
    padding: 0
    font.family: CusConfig.fontFamily
    font.pixelSize: CusConfig.fontSizeLevel2 * scalingRate

    // A disabled entry (Undo with nothing to undo) is greyed like the shortcut texts.
    readonly property color textColor: !entry.enabled ? CusConfig.colorBorderInput
                                       : entry.highlighted ? CusConfig.colortext
                                                           : CusConfig.colorTitleText

    contentItem: Item {
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 14 * entry.scalingRate
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font: entry.font
            color: entry.textColor
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 14 * entry.scalingRate
            anchors.verticalCenter: parent.verticalCenter
            text: entry.action && entry.action.keyText !== undefined ? entry.action.keyText : ""
            font: entry.font
            color: entry.highlighted ? CusConfig.colortext : CusConfig.colorBorderInput
        }
    }
    indicator: Item {}
    arrow: Text {
        x: entry.width - width - 10 * entry.scalingRate
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.subMenu !== null
        text: "\u203A"
        font: entry.font
        color: entry.textColor
    }
    background: Rectangle {
        color: entry.highlighted ? CusConfig.colorElement : "transparent"
    }

    Connections {
        target: MainLogic
        ignoreUnknownSignals: true
        function onScreenChanged() { entry.scalingRate = MainLogic.getScalingRate() }
    }
}
