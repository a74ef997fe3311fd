import QtQuick 2.15
import "../BaseControl"

// Whether the controller is connected: a dot and a label; state "connect" while it is.
// The item itself has no size: it marks the dot's corner, and the label runs to its right.
// The label keeps to one line, its middle level with the dot's, and is wide enough for the
// longest of its texts in either language (about 100 px of "Device connected" at 12 px).
Item {
    id: indicator

    Rectangle {
        id: dot
        objectName: "connectDot"
        x: 0
        y: 6
        width: 6
        height: 6
        radius: 3
        color: "#707070"
    }
    BasicText {
        id: label
        objectName: "connectLabel"
        x: 10
        y: -6
        width: 120
        height: 30
        wrapMode: Text.NoWrap
        enableColor: "#A6A6A6"
        text: qsTr("No device found")
    }

    states: State {
        name: "connect"
        PropertyChanges { target: dot; color: "#ff7900" }
        PropertyChanges { target: label; text: qsTr("Device connected") }
    }
}
