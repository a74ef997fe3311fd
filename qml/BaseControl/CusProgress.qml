import QtQuick 2.15
import "."

// Vertical fill gauge: an accent fill rises from the bottom behind the gauge picture.
Item {
    id: root
    property real value: 0

    width: picture.width
    height: picture.height

    function place() {
        fill.height = picture.height * value
        fill.y = picture.height - picture.height * value
    }

    onValueChanged: place()
    Component.onCompleted: place()

    Rectangle {
        id: fill
        width: picture.width
        color: "#5E17CC"
    }
    CusImage {
        id: picture
        source: "qrc:/img/progress.png"
    }
}
