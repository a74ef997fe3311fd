import QtQuick 2.15
import QtTest 1.2
import "qrc:/qml/component"

// The button editor on its own: what it reports, what it keeps quiet about, and its type rule.
Item {
    id: root
    width: 200
    height: 200

    Component {
        id: editorComponent
        WalkingBelt {
            property var edits: []
            accessiblePrefix: "Record button"
            onTypeEdited: edits.push("type " + type)
            onNumberEdited: edits.push("number " + number)
            onChannelEdited: edits.push("channel " + channel)
            onModeEdited: edits.push("mode " + mode)
        }
    }

    TestCase {
        id: testCase
        name: "WalkingBelt"
        when: windowShown

        function createEditor() {
            var editor = createTemporaryObject(editorComponent, root)
            verify(editor !== null)
            return editor
        }

        function part(editor, name) {
            var found = findChild(editor, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function test_buildingAndLoadingReportNoEdit() {
            var editor = createEditor()
            editor.load(1, 64, 10, 1)
            compare(editor.edits, [])
            compare(part(editor, "typeBar").currentIndex, 1)
            compare(part(editor, "numberField").textInput.text, "64")
            compare(part(editor, "channelBox").currentText, "10")
            compare(part(editor, "modeButton").checked, true)
        }

        function test_userEditsAreReported() {
            var editor = createEditor()
            editor.load(0, 5, 1, 0)
            var input = part(editor, "numberField").textInput
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            keyClick("9")
            keyClick("0")
            keyClick(Qt.Key_Return)
            compare(editor.edits, ["number 90"])
            editor.edits = []
            mouseClick(part(editor, "modeButton"))
            var channel = part(editor, "channelBox")
            channel.forceActiveFocus()
            keyClick(Qt.Key_Down)
            mouseClick(part(editor, "typeBar").itemAt(1))
            // Leaving the number field ends its editing once more: the same number again.
            compare(editor.edits.filter(function (e) { return e.indexOf("number") !== 0 }),
                    ["mode 1", "channel 2", "type 1"])
        }

        function test_secondTypeDisablesBehaviourOnly() {
            var editor = createEditor()
            var mode = part(editor, "modeButton")
            var channel = part(editor, "channelBox")
            editor.load(1, 0, 1, 0)
            compare(mode.enabled, false)
            compare(channel.enabled, true)
            editor.load(0, 0, 1, 0)
            compare(mode.enabled, true)
        }

        function test_fieldsAreNamedAfterTheButton() {
            var editor = createEditor()
            compare(part(editor, "numberField").textInput.Accessible.name, "Record button number")
            compare(part(editor, "modeButton").Accessible.name, "Record button mode")
            compare(part(editor, "channelBox").Accessible.name, "Record button channel")
            compare(part(editor, "typeBar").Accessible.name, "Record button type")
        }

        function test_tabVisitsFieldsInReadingOrder() {
            var editor = createEditor()
            var bar = part(editor, "typeBar")
            var order = [part(editor, "numberField").textInput, part(editor, "modeButton"),
                         part(editor, "channelBox"), bar.itemAt(0)]
            order[0].forceActiveFocus()
            for (var i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(order[i].activeFocus, "Tab stop " + i)
            }
        }
    }
}
