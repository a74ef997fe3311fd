import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "StateChoice.js" as StateChoice
import "KeyPress.js" as KeyPress

Button {
    id: control
    property color backgroundColorNormal: CusConfig.colorElement
    property color backgroundColorHovered: Qt.lighter(backgroundColorNormal, 1.2)
    property color backgroundColorPressed: Qt.darker(backgroundColorNormal, 1.2)
    property color backgroundColorDisable: CusConfig.colorCbxDisable
    property color textColor: CusConfig.colortext
    property int pixeSize: CusConfig.fontSizeLevel2

    hoverEnabled: true
    Keys.onReturnPressed: KeyPress.press(control, event)
    Keys.onEnterPressed: KeyPress.press(control, event)
    padding: 2
    implicitWidth: 100
    implicitHeight: 24
    font.family: CusConfig.fontFamily
    font.pixelSize: pixeSize

    contentItem: Text {
        text: control.text
        font: control.font
        // White on the light grey disabled face would vanish; disabled text goes grey.
        color: control.enabled ? control.textColor : CusConfig.colorTextDisable
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: CusConfig.radiuSize3
        color: StateChoice.pick(control.enabled, control.pressed || control.checked,
                                control.hovered, control.backgroundColorDisable,
                                control.backgroundColorPressed, control.backgroundColorHovered,
                                control.backgroundColorNormal)
    }

    FocusRing {}
}
