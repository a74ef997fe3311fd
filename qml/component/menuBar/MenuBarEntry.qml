import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../BaseControl"

// One title of the menu bar: white on the accent while highlighted.
MenuBarItem {
    id: entry
    implicitWidth: 100
    implicitHeight: 24
    padding: 0
    font.family: CusConfig.fontFamily
    font.pixelSize: CusConfig.fontSizeLevel2

    contentItem: Text {
        text: entry.text
        font: entry.font
        color: entry.highlighted ? CusConfig.colortext : CusConfig.colorTitleText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: entry.highlighted ? CusConfig.colorElement : "transparent"
    }
}
