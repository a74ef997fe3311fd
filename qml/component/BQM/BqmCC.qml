import QtQuick 2.15
import "../../BaseControl"

// One value-and-range panel of the knob and fader editor: the number, the low and high end of
// the range and the channel. The control-change panel edits the number; the second panel
// (program change or channel pressure) shows it disabled.
Rectangle {
    id: panel
    // What the panel edits, for assistive technology: "Knob 3 CC", "Fader 2 PC".
    property string accessiblePrefix: ""
    // "bqm" on a knob, "clipper" on a fader: the fields' value-type keys begin with it.
    property string keyPrefix: "bqm"
    property string channelAccessibleName: ""
    property alias valueEditable: valueField.enabled

    property alias valueField: valueField
    property alias minField: minField
    property alias maxField: maxField
    property alias channelBox: channelBox

    signal valueEdited(int value)
    signal minEdited(string text)
    signal maxEdited(string text)
    signal channelChosen(int index)

    width: 158
    height: 98
    color: "#E5E5E5"
    border.color: "#FFFFFF"
    radius: CusConfig.radiuSize2

    // Declared in reading order, which is the order Tab visits the fields.
    BasicText {
        x: 33
        y: 7
        text: qsTr("#")
    }
    CusInput {
        id: valueField
        objectName: "valueField"
        settingKey: panel.keyPrefix + "Data"
        x: 63
        y: 8
        width: 56
        height: 14
        accessibleName: panel.accessiblePrefix
        textInput.onEditingFinished: panel.valueEdited(parseInt(valueField.textInput.text, 10))
    }

    BasicText {
        x: 20
        y: 25
        text: qsTr("MIN")
        wrapMode: Text.NoWrap // one line in either language
    }
    CusInput {
        id: minField
        objectName: "minField"
        settingKey: panel.keyPrefix + "LsbMin"
        x: 63
        y: 26
        width: 56
        height: 14
        accessibleName: panel.accessiblePrefix + qsTr(" min")
        textInput.onEditingFinished: panel.minEdited(minField.textInput.text)
    }

    BasicText {
        x: 20
        y: 43
        text: qsTr("MAX")
        wrapMode: Text.NoWrap // one line in either language
    }
    CusInput {
        id: maxField
        objectName: "maxField"
        settingKey: panel.keyPrefix + "LsbMax"
        x: 63
        y: 44
        width: 56
        height: 14
        accessibleName: panel.accessiblePrefix + qsTr(" max")
        textInput.onEditingFinished: panel.maxEdited(maxField.textInput.text)
    }

    BasicText {
        x: 25
        y: 61
        text: qsTr("CH")
        wrapMode: Text.NoWrap // one line in either language
    }
    ChannelBox {
        id: channelBox
        x: 63
        y: 62
        Accessible.name: panel.channelAccessibleName
        onActivated: panel.channelChosen(index)
    }
}
