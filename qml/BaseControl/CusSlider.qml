import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// Horizontal slider 0..1. The handle and the fill are placed explicitly on every change:
// the scene's scaling writes geometry directly and would cut bindings on it.
Slider {
    id: control
    property bool showNumber: false

    from: 0
    to: 1
    stepSize: 0.01
    value: 1
    implicitWidth: 120
    implicitHeight: 24
    padding: 0

    function place() {
        var size = showNumber ? 24 : 16
        knob.width = size
        knob.height = size
        knob.radius = size / 2
        knob.x = leftPadding + visualPosition * (width - knob.width)
        knob.y = height / 2 - knob.height / 2 + 2
        groove.width = width
        groove.y = height / 2 - groove.height / 2 + 2
        fill.width = visualPosition * (width - knob.width)
    }

    onValueChanged: place()
    onVisualPositionChanged: place()
    onShowNumberChanged: place()
    onWidthChanged: Qt.callLater(place)
    onHeightChanged: Qt.callLater(place)
    Component.onCompleted: place()

    background: Rectangle {
        id: groove
        height: 4
        radius: 4
        color: "#E5E5E5"

        Rectangle {
            id: fill
            height: parent.height
            radius: 4
            color: "#5E17CC"
        }
    }

    handle: Rectangle {
        id: knob
        color: control.pressed ? "#999999" : control.hovered ? "#DDDDDD" : "#CCCCCC"

        Text {
            anchors.centerIn: parent
            visible: control.showNumber
            text: Math.floor(control.value)
            font.family: CusConfig.fontFamily
            font.pixelSize: 10
            color: "#383A3E"
        }
    }
}
