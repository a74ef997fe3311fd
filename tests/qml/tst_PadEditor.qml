import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/modular"

// The pad pages with the real DataMgt: which pad each cell edits, what a pad shows once
// loaded, what each control stores, and the colour path through the colour dialog.
Item {
    id: root
    width: 900
    height: 700

    // The pads reach the dialog under the name the root document gives it.
    ColorDialog {
        id: colordlg
    }

    Component {
        id: pageComponent
        PadPage {}
    }

    Component {
        id: swipeComponent
        SwipeView {
            width: 535
            height: 632
            clip: true
            Repeater {
                model: 2
                PadPage { pageNum: index }
            }
        }
    }

    TestCase {
        id: testCase
        name: "PadEditor"
        when: windowShown

        function init() {
            DataMgt.initDefaultData()
        }

        function cleanup() {
            if (colordlg.visible)
                colordlg.close()
            tryCompare(colordlg, "visible", false)
        }

        function createPage(bank) {
            var page = createTemporaryObject(pageComponent, root, { pageNum: bank })
            verify(page !== null)
            return page
        }

        function cell(page, number) {
            var found = findChild(page, "padCell" + number)
            verify(found !== null, "no cell " + number)
            return found
        }

        function part(page, number, name) {
            var found = findChild(cell(page, number), name)
            verify(found !== null, "no " + name + " in cell " + number)
            return found
        }

        function typeInto(field, text) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        // Opens a combo box's pop-up and clicks the entry, as the user chooses it.
        function choose(box, entry) {
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            var view = box.popup.contentItem
            tryVerify(function() { return view.itemAtIndex(entry) !== null })
            if (view.positionViewAtIndex)
                view.positionViewAtIndex(entry, 0)
            var item = view.itemAtIndex(entry)
            mouseClick(item)
            tryCompare(box.popup, "visible", false)
        }

        function padsExcept(index) {
            var pads = []
            for (var i = 0; i < 64; ++i) {
                if (i !== index)
                    pads.push(DataMgt.getPadInfo(i))
            }
            return pads
        }

        function test_cellEditsPadOfItsBank_data() {
            return [
                { tag: "A top left", bank: 0, cell: 0, index: 12, label: "PAD13" },
                { tag: "A top right", bank: 0, cell: 3, index: 15, label: "PAD16" },
                { tag: "A second row", bank: 0, cell: 5, index: 9, label: "PAD10" },
                { tag: "A third row", bank: 0, cell: 10, index: 6, label: "PAD7" },
                { tag: "A bottom left", bank: 0, cell: 12, index: 0, label: "PAD1" },
                { tag: "A bottom right", bank: 0, cell: 15, index: 3, label: "PAD4" },
                { tag: "B top left", bank: 1, cell: 0, index: 28, label: "PAD13" },
                { tag: "B bottom right", bank: 1, cell: 15, index: 19, label: "PAD4" },
                { tag: "C second row", bank: 2, cell: 6, index: 42, label: "PAD11" },
                { tag: "C bottom left", bank: 2, cell: 12, index: 32, label: "PAD1" },
                { tag: "D bottom left", bank: 3, cell: 12, index: 48, label: "PAD1" },
                { tag: "D top right", bank: 3, cell: 3, index: 63, label: "PAD16" }
            ]
        }

        // Each cell shows and edits exactly the pad the label names.
        function test_cellEditsPadOfItsBank(data) {
            DataMgt.setPadInfo(data.index, "padData", 120)
            var page = createPage(data.bank)
            compare(part(page, data.cell, "padLabel").text, data.label)
            compare(part(page, data.cell, "numberField").textInput.text, "120")
            for (var other = 0; other < 16; ++other) {
                if (other !== data.cell)
                    verify(part(page, other, "numberField").textInput.text !== "120",
                           "cell " + other + " shows the pad too")
            }
            typeInto(part(page, data.cell, "numberField"), "77")
            compare(DataMgt.getPadInfo(data.index).padData, 77)
        }

        function test_loadedSwatchShowsDoubledComponents_data() {
            return [
                { tag: "127, 0, 64", stored: "#fe0080", shown: "#fe0080" },
                { tag: "odd components come back one less", stored: "#ff0101", shown: "#fe0000" },
                { tag: "black", stored: "#000000", shown: "#000000" }
            ]
        }

        function test_loadedSwatchShowsDoubledComponents(data) {
            var page = createPage(0)
            DataMgt.setPadInfo(12, "padRGB", data.stored)
            compare(String(part(page, 0, "swatch").color), "#b40000") // bank A default, 90 * 2
            DataMgt.s_updateDate()
            compare(String(part(page, 0, "swatch").color), data.shown)
        }

        // A page shows the model's values when it is made, and again after every refresh.
        function test_loadsOnCreationAndOnEveryRefresh() {
            DataMgt.setPadInfo(0, "padtype", 1)
            DataMgt.setPadInfo(0, "padData", 20)
            DataMgt.setPadInfo(0, "padCh", 16)
            DataMgt.setPadInfo(0, "padMode", 1)
            var page = createPage(0)
            compare(part(page, 12, "typeBar").currentIndex, 1)
            compare(part(page, 12, "numberField").textInput.text, "20")
            compare(part(page, 12, "channelBox").currentText, "16")
            compare(part(page, 12, "modeButton").checked, true)
            compare(part(page, 12, "modeButton").text, "TC")
            DataMgt.initDefaultData()
            compare(part(page, 12, "typeBar").currentIndex, 0)
            compare(part(page, 12, "numberField").textInput.text, "36")
            compare(part(page, 12, "notePicker").displayText, "C2")
            compare(part(page, 12, "channelBox").currentText, "1")
            compare(part(page, 12, "modeButton").checked, false)
            compare(DataMgt.getPadInfo(0).padData, 36)
        }

        function test_numberFieldStoresClampedNumber_data() {
            return [
                { tag: "too big", typed: "200", stored: 127 },
                { tag: "cleared", typed: "", stored: 0 },
                { tag: "inside", typed: "64", stored: 64 }
            ]
        }

        function test_numberFieldStoresClampedNumber(data) {
            var page = createPage(0)
            typeInto(part(page, 15, "numberField"), data.typed)
            compare(DataMgt.getPadInfo(3).padData, data.stored)
        }

        function test_numberAndPickerShowTheSameNoteInNoteMode() {
            var page = createPage(0)
            var field = part(page, 0, "numberField")
            var picker = part(page, 0, "notePicker")
            compare(picker.displayText, "C3") // 36 + 12
            typeInto(field, "60")
            compare(picker.displayText, "C4")
            compare(DataMgt.getPadInfo(12).padData, 60)
            choose(picker, 69)
            compare(picker.displayText, "A4")
            compare(field.textInput.text, "69")
            compare(DataMgt.getPadInfo(12).padData, 69)
        }

        function test_pickerKeepsItsNoteOutsideNoteMode() {
            var page = createPage(0)
            var field = part(page, 0, "numberField")
            var picker = part(page, 0, "notePicker")
            mouseClick(part(page, 0, "typeBar").itemAt(1))
            typeInto(field, "20")
            compare(picker.displayText, "C3")
            compare(DataMgt.getPadInfo(12).padData, 20)
            // Back in note mode the picker's note returns, and what is shown is stored.
            mouseClick(part(page, 0, "typeBar").itemAt(0))
            compare(field.textInput.text, "48")
            compare(DataMgt.getPadInfo(12).padData, 48)
            compare(DataMgt.getPadInfo(12).padtype, 0)
        }

        function test_typeEnablesItsControls_data() {
            return [
                { tag: "NOTE", type: 0, picker: true, toggle: false, noteMode: true },
                { tag: "CC", type: 1, picker: false, toggle: true, noteMode: false },
                { tag: "PC", type: 2, picker: false, toggle: false, noteMode: false }
            ]
        }

        function test_typeEnablesItsControls(data) {
            DataMgt.setPadInfo(5, "padtype", data.type)
            var page = createPage(0)
            var number = 9 // pad 6 sits in the third row, second column
            compare(part(page, number, "typeBar").currentIndex, data.type)
            compare(part(page, number, "notePicker").enabled, data.picker)
            compare(part(page, number, "modeButton").enabled, data.toggle)
            compare(part(page, number, "joiningLine").visible, data.noteMode)
            compare(part(page, number, "hashLabel").visible, !data.noteMode)
            compare(part(page, number, "noteKeyLabel").visible, data.noteMode)
            compare(part(page, number, "keyLabel").visible, !data.noteMode)
        }

        function test_programChangePadSwitchedToControlChange() {
            DataMgt.setPadInfo(5, "padtype", 2)
            var page = createPage(0)
            var toggle = part(page, 9, "modeButton")
            compare(toggle.enabled, false)
            compare(part(page, 9, "notePicker").enabled, false)
            mouseClick(part(page, 9, "typeBar").itemAt(1))
            compare(toggle.enabled, true)
            compare(part(page, 9, "notePicker").enabled, false)
            compare(DataMgt.getPadInfo(5).padtype, 1)
            mouseClick(toggle)
            compare(toggle.text, "TC")
            compare(DataMgt.getPadInfo(5).padMode, 1)
            mouseClick(toggle)
            compare(DataMgt.getPadInfo(5).padMode, 0)
        }

        function test_loadingStoresNothing() {
            DataMgt.setPadInfo(5, "padtype", 2)
            DataMgt.setPadInfo(5, "padData", 99)
            var page = createPage(0)
            DataMgt.setPadInfo(5, "padtype", 0)
            DataMgt.setPadInfo(5, "padData", 7)
            var before = []
            for (var i = 0; i < 64; ++i)
                before.push(DataMgt.getPadInfo(i))
            DataMgt.s_updateDate()
            for (i = 0; i < 64; ++i)
                compare(DataMgt.getPadInfo(i), before[i], "pad " + i)
            compare(part(page, 9, "numberField").textInput.text, "7")
        }

        function test_channelChoiceStoresChannelNumber() {
            var page = createPage(1)
            var box = part(page, 12, "channelBox") // pad 1 of bank B
            compare(box.currentText, "1")
            choose(box, 15)
            compare(box.currentText, "16")
            compare(DataMgt.getPadInfo(16).padCh, 16)
        }

        // The first and the last pad too: the dialog tells a pad from a swatch of the
        // function page by its index, and 0 is a pad.
        function test_confirmedColourIsStoredHalvedForThatPadOnly_data() {
            return [
                { tag: "bank C pad 10", bank: 2, cell: 5, index: 41 },
                { tag: "bank A pad 1", bank: 0, cell: 12, index: 0 },
                { tag: "bank D pad 16", bank: 3, cell: 3, index: 63 }
            ]
        }

        function test_confirmedColourIsStoredHalvedForThatPadOnly(data) {
            var page = createPage(data.bank)
            var swatch = part(page, data.cell, "swatch")
            var others = padsExcept(data.index)
            mouseClick(swatch)
            tryCompare(colordlg, "opened", true)
            compare(colordlg.keyIndex, data.index)
            typeInto(findChild(colordlg.contentItem, "redField"), "255")
            typeInto(findChild(colordlg.contentItem, "greenField"), "1")
            typeInto(findChild(colordlg.contentItem, "blueField"), "1")
            compare(colordlg.currentColor, "#ff0101")
            mouseClick(findChild(colordlg.contentItem, "confirmButton"))
            tryCompare(colordlg, "visible", false)
            var stored = DataMgt.getPadInfo(data.index)
            compare([stored.padR, stored.padG, stored.padB], [127, 0, 0])
            compare(String(swatch.color), "#ff0101") // the exact choice until the next refresh
            compare(padsExcept(data.index), others)
            DataMgt.s_updateDate()
            compare(String(swatch.color), "#fe0000")
        }

        function test_cancelledColourStoresNothing() {
            var page = createPage(0)
            var swatch = part(page, 0, "swatch")
            var before = padsExcept(-1)
            mouseClick(swatch)
            tryCompare(colordlg, "opened", true)
            var wheel = findChild(colordlg.contentItem, "colorWheel")
            waitForRendering(wheel)
            var scale = wheel.width / 300 // the dialog follows the window's scaling rate
            mousePress(wheel, 99 * scale, 236 * scale)
            mouseMove(wheel, 120 * scale, 250 * scale, -1, Qt.LeftButton)
            mouseRelease(wheel, 120 * scale, 250 * scale)
            verify(colordlg.currentColor !== "#b40000", colordlg.currentColor)
            mouseClick(findChild(colordlg.contentItem, "cancelButton"))
            tryCompare(colordlg, "visible", false)
            compare(padsExcept(-1), before)
            compare(String(swatch.color), "#b40000")
        }

        function test_everyControlSaysWhatItEdits() {
            DataMgt.setPadInfo(12, "padtype", 1)
            var page = createPage(0)
            compare(part(page, 0, "numberField").accessibleName, "Pad 13 controller number")
            compare(part(page, 0, "notePicker").Accessible.name, "Pad 13 note")
            compare(part(page, 0, "channelBox").Accessible.name, "Pad 13 channel")
            compare(part(page, 0, "modeButton").Accessible.name, "Pad 13 mode")
            compare(part(page, 0, "swatch").Accessible.name, "Pad 13 colour")
            compare(part(page, 0, "typeBar").Accessible.name, "Pad 13 type")
            compare(part(page, 15, "numberField").accessibleName, "Pad 4 note number")
        }

        function focusedName() {
            var item = root.Window.activeFocusItem
            verify(item !== null, "nothing has the focus")
            var named = item
            // A number field's inner input has the focus and carries the field's name.
            return named.Accessible.name !== "" ? named.Accessible.name : named.text
        }

        function test_tabVisitsFieldsInReadingOrder() {
            DataMgt.setPadInfo(13, "padtype", 1)
            var page = createPage(0)
            part(page, 0, "numberField").textInput.forceActiveFocus()
            var seen = [focusedName()]
            for (var i = 0; i < 13; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(focusedName())
            }
            compare(seen, [
                "Pad 13 note number", "Pad 13 note", "Pad 13 channel", "Pad 13 colour",
                "NOTE", "CC", "PC",
                // Pad 14 is a control-change pad: its picker is disabled, its toggle not.
                "Pad 14 controller number", "Pad 14 channel", "Pad 14 mode", "Pad 14 colour",
                "NOTE", "CC", "PC"
            ])
        }

        function isInside(item, ancestor) {
            for (var up = item; up; up = up.parent) {
                if (up === ancestor)
                    return true
            }
            return false
        }

        // Tab never lands on a bank the swipe view does not show.
        function test_tabSkipsBanksOutOfView() {
            var view = createTemporaryObject(swipeComponent, root)
            var shown = view.itemAt(0)
            var hidden = view.itemAt(1)
            var lastTab = part(shown, 15, "typeBar").itemAt(2)
            lastTab.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(!isInside(root.Window.activeFocusItem, hidden), "focus went to bank B")
            view.currentIndex = 1
            tryCompare(shown, "inView", false)
            part(hidden, 0, "numberField").textInput.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(isInside(root.Window.activeFocusItem, hidden), "focus left the shown bank")
        }
    }
}
