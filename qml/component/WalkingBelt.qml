import QtQuick 2.15
import "../BaseControl"

// The small editor of one button: its number, momentary or toggle behaviour, channel and
// type. It holds no key of the model: the page that places it binds the shown* properties to
// its model's roles (or sets them with load()) and writes what the *Edited signals report, so
// the fader buttons and the transport buttons share it.
Item {
    id: editor

    // Text of the second type tab: "MMC" for the transport buttons, "PC" for fader buttons.
    property string typeText2: qsTr("MMC")
    // Names the button for assistive technology, e.g. "Record button" or "Fader 2 button M";
    // each field adds what it edits ("... number").
    property string accessiblePrefix: ""
    // The value-type key of the number the page writes, which gives the field its range.
    property string numberKey: "wbData"

    // False while the editor is built and while load() runs: the tab bar selecting its first
    // tab, or showing the model's values, is no edit of them.
    property bool editable: false

    // What the editor shows; a change of one is shown at once and is no edit.
    property int shownType: 0
    property int shownNumber: 0
    property int shownChannel: 1
    property int shownMode: 0

    signal typeEdited(int type)
    signal numberEdited(int number)
    signal channelEdited(int channel)
    signal modeEdited(int mode)

    function load(type, number, channel, mode) {
        shownType = type
        shownNumber = number
        shownChannel = channel
        shownMode = mode
    }

    // Binding elements rather than plain bindings: a click or a keystroke assigns the control's
    // property, which would end a plain binding, and the next value shown must still reach it.
    Binding { target: typeBar; property: "currentIndex"; value: editor.shownType }
    Binding { target: numberField.textInput; property: "text"; value: String(editor.shownNumber) }
    Binding { target: channelBox; property: "currentIndex"; value: editor.shownChannel - 1 }
    Binding { target: modeButton; property: "checked"; value: editor.shownMode !== 0 }

    // A control-change button has a behaviour and a channel; the second type has no
    // behaviour, and its channel keeps whatever state it had.
    function applyTypeRule() {
        if (typeBar.currentIndex === 0) {
            modeButton.enabled = true
            channelBox.enabled = true
            channelLabel.enabled = true
        } else if (typeBar.currentIndex === 1) {
            modeButton.enabled = false
        }
    }

    width: 72
    height: 120
    Component.onCompleted: editable = true

    Rectangle {
        objectName: "buttonFrame"
        width: 72
        height: 120
        color: "#E5E5E5"
        border.color: "#FFFFFF"
        radius: CusConfig.radiuSize2
    }

    // Declared in reading order, which is the order Tab visits the fields.
    BasicText {
        x: 10
        y: 12
        height: 14
        text: qsTr("#")
    }
    CusInput {
        id: numberField
        objectName: "numberField"
        x: 36
        y: 12
        width: 28
        height: 14
        radius: 1
        settingKey: editor.numberKey
        accessibleName: editor.accessiblePrefix + qsTr(" number")
        textInput.onEditingFinished: editor.numberEdited(parseInt(numberField.textInput.text, 10))
    }

    CusButtonState {
        id: modeButton
        objectName: "modeButton"
        x: 16
        y: 41
        width: 40
        height: 14
        Accessible.name: editor.accessiblePrefix + qsTr(" mode")
        onClicked: editor.modeEdited(checked ? 1 : 0)
    }

    BasicText {
        id: channelLabel
        x: 8
        y: 66
        height: 14
        fontSize: 10
        text: qsTr("CH")
        wrapMode: Text.NoWrap // one line in either language
    }
    CusCombox {
        id: channelBox
        objectName: "channelBox"
        x: 32
        y: 66
        width: 38
        height: 14
        backgroundColor: "#FFFFFF"
        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                "16"]
        Accessible.name: editor.accessiblePrefix + qsTr(" channel")
        onActivated: editor.channelEdited(index + 1)
    }

    CusTabBar {
        id: typeBar
        objectName: "typeBar"
        x: 8
        y: 90
        text1: qsTr("CC")
        text2: editor.typeText2
        text3: ""
        text4: ""
        itemSmallWidth: 28
        itemWidth: 27
        itemHidth: 16
        textColor: "#707070"
        checkedTextColor: "#FFFFFF"
        Accessible.name: editor.accessiblePrefix + qsTr(" type")
        accessiblePrefix: editor.accessiblePrefix + qsTr(" type")
        onCurrentIndexChanged: {
            editor.applyTypeRule()
            // Showing a new value is no edit; only a tab other than the one shown is.
            if (editor.editable && currentIndex !== editor.shownType)
                editor.typeEdited(currentIndex)
        }
    }
}
