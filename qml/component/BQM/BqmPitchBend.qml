import QtQuick 2.15
import "../../BaseControl"

// The pitch-bend panel of the knob and fader editor: the number (shown, not edited here), the
// coarse (MSB) and fine (LSB) ranges and the channel. Faders have no fine range: with
// showLsb false the LSB row is hidden and the channel moves up into its place.
Rectangle {
    id: panel
    property string accessiblePrefix: ""
    // "bqm" on a knob, "clipper" on a fader: the fields' value-type keys begin with it.
    property string keyPrefix: "bqm"
    property string channelAccessibleName: ""
    // Fixed when the panel is created: the scene's scaling records the positions it implies.
    property bool showLsb: true

    property alias valueField: valueField
    property alias msbMinField: msbMinField
    property alias msbMaxField: msbMaxField
    property alias lsbMinField: lsbMinField
    property alias lsbMaxField: lsbMaxField
    property alias channelBox: channelBox

    signal msbMinEdited(int value)
    signal msbMaxEdited(int value)
    signal lsbMinEdited(string text)
    signal lsbMaxEdited(string text)
    signal channelChosen(int index)

    readonly property int channelRowY: showLsb ? 61 : 44

    width: 158
    height: 98
    color: "#E5E5E5"
    border.color: "#FFFFFF"
    radius: CusConfig.radiuSize2

    // Declared in reading order, which is the order Tab visits the fields.
    BasicText {
        x: 13
        y: 8
        text: qsTr("#")
    }
    CusInput {
        id: valueField
        objectName: "valueField"
        settingKey: panel.keyPrefix + "Data"
        x: 50
        y: 8
        width: 56
        height: 14
        enabled: false
        accessibleName: panel.accessiblePrefix
    }

    BasicText {
        x: 9
        y: 26
        text: qsTr("MSB")
    }
    BasicText {
        x: 33
        y: 26
        fontSize: 8
        text: qsTr("MIN")
        wrapMode: Text.NoWrap // one line in either language
    }
    CusInput {
        id: msbMinField
        objectName: "msbMinField"
        settingKey: panel.keyPrefix + "MsbMin"
        x: 50
        y: 26
        width: 32
        height: 14
        accessibleName: panel.accessiblePrefix + qsTr(" MSB min")
        textInput.onEditingFinished: panel.msbMinEdited(parseInt(msbMinField.textInput.text, 10))
    }
    CusInput {
        id: msbMaxField
        objectName: "msbMaxField"
        settingKey: panel.keyPrefix + "MsbMax"
        x: 86
        y: 26
        width: 32
        height: 14
        accessibleName: panel.accessiblePrefix + qsTr(" MSB max")
        textInput.onEditingFinished: panel.msbMaxEdited(parseInt(msbMaxField.textInput.text, 10))
    }
    BasicText {
        x: 122
        y: 26
        fontSize: 8
        text: qsTr("MAX")
        wrapMode: Text.NoWrap // one line in either language
    }

    BasicText {
        x: 9
        y: 44
        visible: panel.showLsb
        text: qsTr("LSB")
    }
    BasicText {
        x: 33
        y: 44
        visible: panel.showLsb
        fontSize: 8
        text: qsTr("MIN")
        wrapMode: Text.NoWrap // one line in either language
    }
    CusInput {
        id: lsbMinField
        objectName: "lsbMinField"
        settingKey: panel.keyPrefix + "LsbMin"
        x: 50
        y: 44
        width: 32
        height: 14
        visible: panel.showLsb
        accessibleName: panel.accessiblePrefix + qsTr(" LSB min")
        textInput.onEditingFinished: panel.lsbMinEdited(lsbMinField.textInput.text)
    }
    CusInput {
        id: lsbMaxField
        objectName: "lsbMaxField"
        settingKey: panel.keyPrefix + "LsbMax"
        x: 86
        y: 44
        width: 32
        height: 14
        visible: panel.showLsb
        accessibleName: panel.accessiblePrefix + qsTr(" LSB max")
        textInput.onEditingFinished: panel.lsbMaxEdited(lsbMaxField.textInput.text)
    }
    BasicText {
        x: 122
        y: 44
        visible: panel.showLsb
        fontSize: 8
        text: qsTr("MAX")
        wrapMode: Text.NoWrap // one line in either language
    }

    BasicText {
        x: 13
        y: panel.channelRowY
        text: qsTr("CH")
        wrapMode: Text.NoWrap // one line in either language
    }
    ChannelBox {
        id: channelBox
        x: 50
        y: panel.channelRowY + (panel.showLsb ? 1 : 0)
        Accessible.name: panel.channelAccessibleName
        onActivated: panel.channelChosen(index)
    }
}
