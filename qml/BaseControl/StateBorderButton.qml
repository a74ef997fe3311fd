import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "StateChoice.js" as StateChoice
import "KeyPress.js" as KeyPress

// Selectable panel: its 2-pixel border shows whether it is chosen. Other items sit on it.
AbstractButton {
    id: control
    property color backgroundColor: "#E5E5E5"
    property color borderNormalColor: "transparent"
    property color borderHoverColor: "#2A82E4"
    property color borderPressedColor: "#707070"
    property color borderDisableColor: "#a6a6a6"

    checkable: true
    checked: false
    hoverEnabled: true
    Keys.onReturnPressed: KeyPress.press(control, event)
    Keys.onEnterPressed: KeyPress.press(control, event)

    function setChecked(flag) {
        if (checked !== flag)
            checked = flag
    }

    contentItem: Item {}
    background: Rectangle {
        radius: 6
        color: control.backgroundColor
        border.width: 2
        border.color: StateChoice.pick(control.enabled, control.pressed || control.checked,
                                       control.hovered, control.borderDisableColor,
                                       control.borderPressedColor, control.borderHoverColor,
                                       control.borderNormalColor)
    }

    FocusRing {}
}
