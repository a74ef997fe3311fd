import QtQuick 2.15
import QtTest 1.2
import Settings 1.0
import "qrc:/qml/modular"

// Every number field of the editors clamps to the range the model's table of settings gives
// the setting it edits, and no typed number outside it reaches the model.
Item {
    id: root
    width: 1520
    height: 780

    // The pages reach the dialog and the window under the names the root document gives.
    ColorDialog {
        id: colordlg
    }
    QtObject {
        id: view
        function showFunctionPage(show) {}
    }

    Component { id: padPage; PadPage {} }
    Component { id: knobPage; BQMPage {} }
    Component { id: faderPage; TrackPage {} }
    Component { id: transportPage; WalkingBeltPage {} }
    Component { id: parameterPane; ParameterSettingPage {} }
    Component { id: functionPage; FunctionPage { isVisable: true } }

    TestCase {
        id: testCase
        name: "NumberFieldRanges"
        when: windowShown

        function init() {
            DataMgt.initDefaultData()
        }

        function typeInto(field, text) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        // The number fields under `item`: the items with a setting key and an inner input.
        function numberFields(item, found) {
            if (item.settingKey !== undefined && item.textInput !== undefined)
                found.push(item)
            for (var i = 0; i < item.children.length; ++i)
                numberFields(item.children[i], found)
            return found
        }

        function reachable(item) {
            for (var up = item; up; up = up.parent) {
                if (!up.visible || !up.enabled)
                    return false
            }
            return true
        }

        function test_rangesComeFromTheTableOfSettings_data() {
            return [
                { tag: "fixed velocity", key: "uniStreng", min: 0, max: 127 },
                { tag: "transport number", key: "wbData", min: 0, max: 127 },
                { tag: "fader button number", key: "clipperAtData2", min: 0, max: 127 },
                { tag: "pad note", key: "padData", min: 0, max: 127 },
                { tag: "knob pitch-bend MSB", key: "bqmMsbMax", min: 0, max: 127 },
                { tag: "sequencer tempo", key: "SeqTempo", min: 20, max: 240 },
                { tag: "note repeat tempo", key: "NoteRepeatTempo", min: 20, max: 240 }
            ]
        }

        function test_rangesComeFromTheTableOfSettings(data) {
            compare([SettingRanges.minimumOf(data.key), SettingRanges.maximumOf(data.key)],
                    [data.min, data.max])
        }

        // A mistaken key leaves the field nothing but 0, which no test of it can miss.
        function test_unknownKeyAllowsOnlyZero() {
            ignoreWarning(/no setting has the value-type key "uniStrength"/)
            ignoreWarning(/no setting has the value-type key "uniStrength"/)
            compare([SettingRanges.minimumOf("uniStrength"), SettingRanges.maximumOf("uniStrength")],
                    [0, 0])
        }

        function test_everyFieldClampsToItsSetting_data() {
            return [
                { tag: "pads", page: padPage, fields: 16 },
                { tag: "knobs", page: knobPage, fields: 8 * 11 },
                { tag: "faders and their buttons", page: faderPage, fields: 4 * (11 + 3) },
                { tag: "transport", page: transportPage, fields: 3 },
                { tag: "parameter pane", page: parameterPane, fields: 3 },
                // Four groups of pads (three numbers, three colour components), knobs and faders.
                { tag: "function page", page: functionPage, fields: 4 * (6 + 7 + 9) }
            ]
        }

        function test_everyFieldClampsToItsSetting(data) {
            var page = createTemporaryObject(data.page, root)
            verify(page !== null)
            var fields = numberFields(page, [])
            compare(fields.length, data.fields)
            var typed = 0
            for (var i = 0; i < fields.length; ++i) {
                var field = fields[i]
                var key = field.settingKey
                var name = field.objectName + " '" + field.accessibleName + "'"
                // The colour components are 8-bit values of no single setting.
                if (/Color(Red|Green|Blue)$/.test(field.objectName)) {
                    compare(key, "", name)
                    continue
                }
                verify(key !== "", name + " names no setting")
                compare([field.minRange, field.maxRange],
                        [SettingRanges.minimumOf(key), SettingRanges.maximumOf(key)], name)
                verify(field.maxRange > field.minRange, name)
                if (!reachable(field))
                    continue
                typeInto(field, "999")
                compare(field.textInput.text, String(field.maxRange), name)
                typeInto(field, "")
                compare(field.textInput.text, String(field.minRange), name)
                ++typed
            }
            verify(typed > 0)
        }

        // What a user types above 127 into the fields that once took up to 255 reaches the
        // model as the setting's largest value.
        function test_typedNumberAboveTheRangeStoresItsTop_data() {
            return [
                { tag: "fixed velocity", page: parameterPane, field: "fixedVelocity",
                  read: function() { return DataMgt.getWalkingSequencerInfo().uniStreng } },
                { tag: "record button number", page: transportPage, button: "transportButton2",
                  field: "numberField",
                  read: function() { return DataMgt.getWalkingBeltInfo(2).wbData } },
                { tag: "fader 2 button S number", page: faderPage, block: "buttons2",
                  button: "buttonS", field: "numberField",
                  read: function() { return DataMgt.getClipperInfo(1).clipperAtData1 } }
            ]
        }

        function test_typedNumberAboveTheRangeStoresItsTop(data) {
            DataMgt.setWalkingSequencer("uniStreng", 5)
            DataMgt.setWalkingBeltInfo(2, "wbData", 5)
            DataMgt.setClipperInfo(1, "clipperAtData1", 5)
            var page = createTemporaryObject(data.page, root)
            verify(page !== null)
            var holder = page
            if (data.block)
                holder = findChild(holder, data.block)
            if (data.button)
                holder = findChild(holder, data.button)
            verify(holder !== null)
            var field = findChild(holder, data.field)
            verify(field !== null)
            typeInto(field, "200")
            compare(field.textInput.text, "127")
            compare(data.read(), 127)
        }
    }
}
