import QtQuick 2.15

// Frame around a control while it holds the keyboard's focus (reached by Tab, not by a
// click): dark blue, 2 px, just outside the control, so it stands out on the grey panels and
// on the violet buttons alike.
Rectangle {
    property Item control: parent

    anchors.fill: parent
    anchors.margins: -3
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: "#0B3D91"
    visible: control !== null && control.visualFocus === true
    z: 100
}
