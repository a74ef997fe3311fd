import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "StateChoice.js" as StateChoice
import "KeyPress.js" as KeyPress

// Toggle that names its state: text1 while unchecked, text2 while checked.
Button {
    id: control
    property string text1: qsTr("MC")
    property string text2: qsTr("TC")

    checkable: true
    hoverEnabled: true
    Keys.onReturnPressed: KeyPress.press(control, event)
    Keys.onEnterPressed: KeyPress.press(control, event)
    padding: 0
    implicitWidth: 80
    implicitHeight: 14
    text: checked ? text2 : text1
    font.family: CusConfig.fontFamily
    font.pixelSize: CusConfig.fontSizeLevel2

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? "#F0F0F0" : "#E5E5E5"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: CusConfig.radiuSize3
        color: StateChoice.pick(control.enabled, control.pressed || control.checked,
                                control.hovered, "#a6a6a6",
                                Qt.darker(CusConfig.colorElement, 1.2),
                                Qt.lighter(CusConfig.colorElement, 1.2), CusConfig.colorElement)
    }

    FocusRing {}
}
