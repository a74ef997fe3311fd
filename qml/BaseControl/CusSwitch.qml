import QtQuick 2.15
import QtQuick.Controls 2.15

// On/off switch without a caption. The knob and the fill are placed explicitly: the scene's
// scaling writes geometry directly and would cut bindings on it.
Switch {
    id: control
    padding: 0
    implicitWidth: 24
    implicitHeight: 12

    function placeKnob() {
        knob.width = track.height * 1.5
        knob.height = knob.width
        knob.radius = knob.width / 2
        knob.y = (track.height - knob.height) / 2
        knob.x = control.checked ? track.width - knob.width : 0
        fill.width = knob.x + knob.width
        fill.height = track.height
    }

    onCheckedChanged: placeKnob()
    onWidthChanged: Qt.callLater(placeKnob)
    onHeightChanged: Qt.callLater(placeKnob)
    Component.onCompleted: placeKnob()

    contentItem: Item {}
    indicator: Rectangle {
        id: track
        width: 24
        height: 8
        y: (control.height - height) / 2
        radius: height / 2
        color: control.enabled ? "#282A2B" : "#919191"

        Rectangle {
            id: fill
            radius: track.radius
            color: control.enabled ? "#5E17CC" : Qt.darker("#5E17CC", 1.2)
        }
        Rectangle {
            id: knob
            color: control.enabled ? "#E5E5E5" : "#b6bdc5"
            // The knob stands out of the track onto panels of its own grey: the rim keeps
            // it visible there.
            border.width: 1
            border.color: "#707070"
        }
    }
}
