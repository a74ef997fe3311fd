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
