import QtQuick 2.15
import "."

Text {
    property color enableColor: "#383A3E"
    property color disableColor: "#a6a6a6"
    property int fontSize: 12

    color: enabled ? enableColor : disableColor
    font.family: CusConfig.fontFamily
    font.pixelSize: fontSize
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.WordWrap
}
