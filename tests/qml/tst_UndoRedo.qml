import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/modular"

// Undo and redo with the real objects: each kind of change comes back byte for byte, typing
// into a field is one step, the Function menu's entries follow what there is to undo, and the
// title marks unsaved changes.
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

    Component {
        id: padPageComponent
        PadPage {}
    }

    Component {
        id: functionPageComponent
        FunctionPage { isVisable: true }
    }

    TestCase {
        id: testCase
        name: "UndoRedo"
        when: windowShown

        property Component mainComponent: Qt.createComponent("qrc:/qml/main.qml")

        function init() {
            DataMgt.initDefaultData()
            wait(0)
        }

        function find(parent, name) {
            var found = findChild(parent, name)
            verify(found !== null, "no " + name)
            return found
        }

        // Lets the event loop run between the keys, as between a user's keystrokes.
        function typeInto(field, text) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i) {
                wait(20)
                keyClick(text[i])
            }
            wait(20)
            keyClick(Qt.Key_Return)
        }

        // A configuration reply unlike the defaults: 1008 bytes, F0 02 first, F7 last.
        function patternedReply() {
            var hex = "f002"
            for (var i = 2; i < 1007; ++i)
                hex += ("0" + ((i * 7 + 3) % 100).toString(16)).slice(-2)
            return hex + "f7"
        }

        // Undoes one step and redoes it: the image before and after it come back exactly.
        function checkOneStep(before, after) {
            verify(before !== after, "the change changed nothing")
            MainLogic.undo()
            compare(TestRig.imageHex(), before)
            verify(MainLogic.history.canRedo)
            MainLogic.redo()
            compare(TestRig.imageHex(), after)
            verify(!MainLogic.history.canRedo)
        }

        function test_typingIntoAPadFieldIsOneStep() {
            var page = createTemporaryObject(padPageComponent, root, { pageNum: 1 })
            verify(page !== null)
            var before = TestRig.imageHex()
            // Bank B's bottom right cell is its pad 4.
            var field = find(find(page, "padCell15"), "numberField")
            typeInto(field, "127")
            compare(DataMgt.getPadInfo(19).padData, 127)
            checkOneStep(before, TestRig.imageHex())
            // The page shows what the undo put back.
            MainLogic.undo()
            verify(DataMgt.getPadInfo(19).padData !== 127)
            compare(field.textInput.text, String(DataMgt.getPadInfo(19).padData))
        }

        // Ctrl+Z in the field just typed into takes back the typing through the history, and
        // Ctrl+Shift+Z brings it back; the field's own keystroke undo does not interfere.
        function test_undoKeysInAFieldStepTheHistory_data() {
            return [
                { tag: "after Return", finish: true },
                { tag: "while typing", finish: false }
            ]
        }

        function test_undoKeysInAFieldStepTheHistory(data) {
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            tryCompare(window, "visible", true)
            // Bank A's bottom left cell is its pad 1.
            var field = find(find(window.contentItem, "padCell12"), "numberField")
            var before = TestRig.imageHex()
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            TestRig.keyClick(window, Qt.Key_Delete, Qt.NoModifier)
            TestRig.keyClick(window, Qt.Key_5, Qt.NoModifier)
            TestRig.keyClick(window, Qt.Key_5, Qt.NoModifier)
            if (data.finish)
                TestRig.keyClick(window, Qt.Key_Return, Qt.NoModifier)
            TestRig.keyClick(window, Qt.Key_Z, Qt.ControlModifier)
            compare(TestRig.imageHex(), before)
            compare(field.textInput.text, String(DataMgt.getPadInfo(0).padData))
            TestRig.keyClick(window, Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
            compare(DataMgt.getPadInfo(0).padData, 55)
            compare(field.textInput.text, "55")
        }

        // Types into a field of the whole window, whose keys go to that window.
        function typeIntoWindow(window, field, digits) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            TestRig.keyClick(window, Qt.Key_Delete, Qt.NoModifier)
            for (var i = 0; i < digits.length; ++i)
                TestRig.keyClick(window, Qt.Key_0 + parseInt(digits[i], 10), Qt.NoModifier)
            TestRig.keyClick(window, Qt.Key_Return, Qt.NoModifier)
        }

        // An edit in the parameter pane is an edit like any other: one step, the title marks
        // it, and saving writes it.
        function test_paneEditIsAStepThatSaveWrites() {
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            tryCompare(window, "visible", true)
            var title = find(window, "titleText")
            var path = TestRig.filePath("pane-edit.stm")
            TestRig.answerPresetDialogs(path, "")
            MainLogic.saveAs()
            compare(title.text, "Kalvor Quintrel M70 Editor")
            var before = TestRig.imageHex()
            typeIntoWindow(window, find(window.contentItem, "fixedVelocity"), "64")
            compare(DataMgt.getWalkingSequencerInfo().uniStreng, 64)
            tryCompare(title, "text", "Kalvor Quintrel M70 Editor \u2022")
            checkOneStep(before, TestRig.imageHex())
            TestRig.answerPresetDialogs(path, "")
            MainLogic.saveAs()
            DataMgt.initDefaultData()
            TestRig.answerPresetDialogs("", path)
            MainLogic.openFile()
            compare(DataMgt.getWalkingSequencerInfo().uniStreng, 64)
        }

        // Knob and fader types of every kind come in with a read and stay as they came: the
        // pages showing them write nothing back.
        function test_readTypesStayAsRead() {
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            var mainPage = find(window.contentItem, "mainPage")
            tryVerify(function() { return mainPage.allBanksBuilt }, 5000)
            var reply = patternedReply()
            var setByte = function(offset, value) {
                reply = reply.substr(0, 2 * offset) + ("0" + value.toString(16)).slice(-2)
                        + reply.substr(2 * offset + 2)
            }
            for (var knob = 0; knob < 32; ++knob)
                setByte(457 + 7 * knob, knob % 3)
            for (var fader = 0; fader < 16; ++fader)
                setByte(681 + 19 * fader, fader % 3)
            var before = TestRig.imageHex()
            TestRig.loadDeviceReply(reply)
            wait(0)
            compare(DataMgt.getBQMInfo(2).bqmType, 2)
            compare(DataMgt.getBQMInfo(1).bqmType, 1)
            // Everything but the end byte, which a read leaves at 0.
            compare(TestRig.imageHex().substr(0, 2014), reply.substr(0, 2014))
            checkOneStep(before, TestRig.imageHex())
        }

        function test_batchFillIsOneStep() {
            var page = createTemporaryObject(functionPageComponent, root)
            verify(page !== null)
            var target = find(page, "groupB")
            var box = find(target, "padsNoteBox")
            mouseClick(box, box.width - 4, box.height - 4)
            typeInto(find(target, "padsNoteStart"), "60")
            var before = TestRig.imageHex()
            mouseClick(find(target, "saveButton"))
            compare(DataMgt.getPadInfo(16).padData, 60)
            checkOneStep(before, TestRig.imageHex())
        }

        function test_presetOpenIsOneStep() {
            var path = TestRig.filePath("undo-open.stm")
            DataMgt.setPadInfo(5, "padData", 11)
            TestRig.answerPresetDialogs(path, "")
            MainLogic.saveAs()
            DataMgt.setPadInfo(5, "padData", 99)
            wait(0)
            var before = TestRig.imageHex()
            TestRig.answerPresetDialogs("", path)
            MainLogic.openFile()
            compare(DataMgt.getPadInfo(5).padData, 11)
            checkOneStep(before, TestRig.imageHex())
        }

        function test_deviceReadIsOneStep() {
            var before = TestRig.imageHex()
            TestRig.loadDeviceReply(patternedReply())
            checkOneStep(before, TestRig.imageHex())
        }

        function test_restoreTheDefaultIsOneStep() {
            DataMgt.setBQMInfo(2, "bqmCh", 7)
            wait(0)
            var before = TestRig.imageHex()
            DataMgt.initDefaultData()
            checkOneStep(before, TestRig.imageHex())
        }

        // The menus keep their actions as entries until they first open.
        function functionMenuEntries(window) {
            var bar = find(window, "menuBar")
            for (var i = 0; i < bar.count; ++i) {
                if (bar.menuAt(i).objectName === "functionMenu")
                    return bar.menuAt(i).entries
            }
            fail("no function menu")
        }

        function test_menuEntriesFollowTheHistory() {
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            var entries = functionMenuEntries(window)
            var names = []
            for (var n = 0; n < entries.length; ++n)
                names.push(entries[n].objectName)
            compare(names, ["actionFunction", "actionUndo", "actionRedo"])
            var undo = entries[1], redo = entries[2]
            compare([undo.text, redo.text], ["Undo", "Redo"])
            compare([undo.keyText, redo.keyText], ["Ctrl+Z", "Ctrl+Shift+Z"])

            DataMgt.setPadInfo(1, "padCh", 5)
            tryCompare(undo, "enabled", true)
            for (var i = 0; i < 300 && MainLogic.history.canUndo; ++i)
                undo.trigger()
            compare(undo.enabled, false)
            compare(redo.enabled, true)
            for (i = 0; i < 300 && MainLogic.history.canRedo; ++i)
                redo.trigger()
            compare(redo.enabled, false)
            compare(undo.enabled, true)
            compare(DataMgt.getPadInfo(1).padCh, 5)
        }

        function test_titleMarksUnsavedChanges() {
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            var title = find(window, "titleText")
            var path = TestRig.filePath("marker.stm")
            TestRig.answerPresetDialogs(path, "")
            MainLogic.saveAs()
            compare(title.text, "Kalvor Quintrel M70 Editor")

            DataMgt.setPadInfo(2, "padData", 3)
            tryCompare(title, "text", "Kalvor Quintrel M70 Editor \u2022")
            TestRig.answerPresetDialogs(path, "")
            MainLogic.saveAs()
            compare(title.text, "Kalvor Quintrel M70 Editor")

            DataMgt.setPadInfo(2, "padData", 4)
            tryCompare(title, "text", "Kalvor Quintrel M70 Editor \u2022")
            TestRig.answerPresetDialogs("", path)
            MainLogic.openFile()
            compare(title.text, "Kalvor Quintrel M70 Editor")
            // Undoing the open brings back the changes that were never saved.
            MainLogic.undo()
            compare(title.text, "Kalvor Quintrel M70 Editor \u2022")
        }
    }
}
