import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "StateChoice.js" as StateChoice
import "KeyPress.js" as KeyPress

// Text-only link button; while hovered it may show a picture below itself.
Button {
    id: control
    property string imgSource

    hoverEnabled: true
    Keys.onReturnPressed: KeyPress.press(control, event)
    Keys.onEnterPressed: KeyPress.press(control, event)
    padding: 0
    font.family: CusConfig.fontFamily
    font.pixelSize: 10

    contentItem: Text {
        text: control.text
        font: control.font
        color: StateChoice.pick(control.enabled, control.pressed, control.hovered, "#E5E5E5",
                                Qt.darker(CusConfig.colorElement, 1.2),
                                Qt.lighter(CusConfig.colorElement, 1.2), "#707070")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {}

    CusImage {
        source: control.imgSource
        visible: control.hovered && control.imgSource !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 18
        z: 10
    }

    FocusRing {}
}
