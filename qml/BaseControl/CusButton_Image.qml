import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "StateChoice.js" as StateChoice
import "KeyPress.js" as KeyPress

// Picture button: a 15 by 15 picture that follows the button's state.
AbstractButton {
    id: control
    property string btnImgNormal
    property string btnImgHovered
    property string btnImgPressed
    property string btnImgDisbaled
    property bool selected: false

    hoverEnabled: true
    Keys.onReturnPressed: KeyPress.press(control, event)
    Keys.onEnterPressed: KeyPress.press(control, event)
    implicitWidth: 24
    implicitHeight: 36

    background: Item {}
    contentItem: Item {}

    Image {
        id: picture
        width: 15
        height: 15
        anchors.centerIn: parent
        // Buttons of a kind share their pictures: decode each once.
        cache: true
        smooth: true
        mipmap: true
        source: {
            var chosen = StateChoice.pick(control.enabled, control.pressed || control.selected,
                                          control.hovered, control.btnImgDisbaled,
                                          control.btnImgPressed, control.btnImgHovered,
                                          control.btnImgNormal)
            return chosen !== "" ? chosen : control.btnImgNormal
        }
    }

    FocusRing {}
}
