import QtQuick 2.15
import "."

// A caption on the border of a framed group: one centred line on a filled rectangle.
Rectangle {
    id: root
    property color textColor: "#383A3E"
    property color recColor: "#F0F0F0"
    property int fontSize: 12
    property string content

    color: recColor
    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight

    Text {
        id: label
        anchors.fill: parent
        text: root.content
        color: root.textColor
        font.family: CusConfig.fontFamily
        font.pixelSize: root.fontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
