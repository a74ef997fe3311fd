import QtQuick 2.15
import "."

// Translucent toast that hides itself after `duration` milliseconds.
Rectangle {
    id: root
    property color textColor: "#FFFFFF"
    property int fontSize: 12
    property string content
    property int duration: 3000

    function show() {
        visible = true
        hideTimer.restart()
    }

    visible: false
    color: Qt.rgba(0.5, 0.5, 0.5, 0.5)

    Timer {
        id: hideTimer
        interval: root.duration
        onTriggered: root.visible = false
    }

    Text {
        anchors.fill: parent
        anchors.margins: 4
        text: root.content
        color: root.textColor
        font.family: CusConfig.fontFamily
        font.pixelSize: root.fontSize
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
