import QtQuick 2.15
import Settings 1.0
import "."

// Number field of up to three digits. When editing finishes the text is clamped to
// minRange..maxRange before any handler of the page sees it, so the model only ever receives
// values inside the range.
Rectangle {
    id: root
    // The value-type key of the setting the field edits ("uniStreng", "wbData"): its range is
    // the one the model's table of settings gives that setting. A field that edits no setting
    // (a colour component) sets its range itself.
    property string settingKey: ""
    property int minRange: settingKey !== "" ? SettingRanges.minimumOf(settingKey) : 0
    property int maxRange: settingKey !== "" ? SettingRanges.maximumOf(settingKey) : 127
    property color textColor: "#707070"
    property alias textInput: input
    // What the field edits, for assistive technology ("Pad 13 note"); the inner input, which
    // takes the focus, carries it.
    property string accessibleName: ""

    implicitWidth: 56
    implicitHeight: 14
    radius: CusConfig.radiuSize3
    color: enabled ? CusConfig.colorInput : CusConfig.colorInputDisable
    border.width: enabled ? 0 : 1
    border.color: CusConfig.colorBorderInput

    // Returns the text the field holds after the clamp.
    function clampedText(text) {
        var value = parseInt(text, 10)
        if (value > maxRange)
            return String(maxRange)
        if (text === "" || isNaN(value) || value === 0)
            return String(minRange)
        if (value < minRange)
            return String(minRange)
        return text
    }

    TextInput {
        id: input
        objectName: "numberInput"
        anchors.fill: parent
        text: "0"
        maximumLength: 3
        validator: RegExpValidator { regExp: /[0-9]{0,3}/ }
        color: root.enabled ? root.textColor : CusConfig.colorTextDisable
        font.family: CusConfig.fontFamily
        font.pixelSize: CusConfig.fontSizeLevel2
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        clip: true
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName

        // Undo and redo go over the whole configuration, not over a field's keystrokes: the
        // field hands in what was typed (leaving it ends the editing) and the history steps.
        Keys.onPressed: {
            var undo = event.matches(StandardKey.Undo)
            var redo = event.matches(StandardKey.Redo)
                       || (event.key === Qt.Key_Y && event.modifiers === Qt.ControlModifier)
            if (!undo && !redo)
                return
            event.accepted = true
            input.focus = false
            if (undo)
                MainLogic.undo()
            else
                MainLogic.redo()
        }

        // Connected when the field is created, so it runs before the handlers that pages
        // attach to textInput.onEditingFinished.
        onEditingFinished: {
            var clamped = root.clampedText(text)
            if (clamped !== text)
                text = clamped
        }
    }
}
