import QtQuick 2.15
import "../BaseControl"

// The box that reports the result of a send or get; it fades in for state "pop".
Item {
    id: hint
    property string text

    width: 170
    height: 25

    Rectangle {
        id: box
        objectName: "hintBox"
        y: 6
        width: 170
        height: 25
        radius: 3
        color: "#e5e5e5"
        // The hint lies over the grey panels; a hairline keeps it apart from them.
        border.width: 1
        border.color: "#BDBDBD"
        opacity: 0
        // An alert that appears is read out at once by a screen reader, whatever has the
        // focus; hidden once faded, so the tree holds it only while it is on screen.
        visible: opacity > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: hint.text

        BasicText {
            objectName: "hintText"
            anchors.fill: parent
            text: hint.text
            enableColor: "#333333"
            horizontalAlignment: Text.AlignHCenter
        }
    }

    states: State {
        name: "pop"
        PropertyChanges { target: box; opacity: 1 }
    }
    transitions: Transition {
        NumberAnimation { target: box; property: "opacity"; duration: 200 }
    }
}
