import QtQuick 2.15

// Shows the pointing hand over its parent and reports hovering; takes no button or wheel
// events, so presses, clicks, moves and wheel turns reach the control beneath.
MouseArea {
    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: Qt.NoButton
    cursorShape: Qt.PointingHandCursor
}
