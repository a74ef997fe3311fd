import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/modular"

// The function page with the real DataMgt and FunctionProperty: what "Save" of a group writes
// into its bank, selection of the boxes, copies between groups, the COLOR swatch through the
// colour dialog, the accessible names and Tab order; and, in the whole window, the way there
// through the menu and back to the main page.
Item {
    id: root
    width: 1520
    height: 780

    // The page reaches the dialog and the window under the names the root document gives.
    ColorDialog {
        id: colordlg
    }
    QtObject {
        id: view
        property var requests: []
        function showFunctionPage(show) { requests.push(show) }
    }

    Component {
        id: pageComponent
        FunctionPage { isVisable: true }
    }

    // The main object of a screen whose scale factor is 1.5.
    QtObject {
        id: scaledLogic
        signal showHint(bool isSend, bool isSuccess)
        signal screenChanged()
        signal devStateChanged(bool state)
        function getScreenScaleFactor() { return 1.5 }
        function getScalingRate() { return 1.5 }
        function rgbtoStr(r, g, b) { return MainLogic.rgbtoStr(r, g, b) }
        function sendData() {}
        function getData() {}
        function getVerData() {}
    }

    SignalSpy {
        id: updateSpy
        target: DataMgt
        signalName: "s_updateDate"
    }

    TestCase {
        id: testCase
        name: "FunctionPage"
        when: windowShown

        function init() {
            DataMgt.initDefaultData()
            updateSpy.clear()
            view.requests = []
        }

        function cleanup() {
            if (colordlg.visible)
                colordlg.close()
            tryCompare(colordlg, "visible", false)
        }

        function createPage() {
            var page = createTemporaryObject(pageComponent, root)
            verify(page !== null)
            return page
        }

        function find(parent, name) {
            var found = findChild(parent, name)
            verify(found !== null, "no " + name)
            return found
        }

        function group(page, name) {
            return find(page, "group" + name)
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
            var list = box.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(entry) !== null })
            list.positionViewAtIndex(entry, 0)
            mouseClick(list.itemAtIndex(entry))
            tryCompare(box.popup, "visible", false)
        }

        // A click on the free area of a box, below and right of its fields.
        function clickBox(box) {
            mouseClick(box, box.width - 4, box.height - 4)
        }

        function save(target) {
            mouseClick(find(target, "saveButton"))
        }

        // Every value the model gives, for comparing before and after.
        function modelValues() {
            var values = { pads: [], knobs: [], faders: [], transport: [] }
            for (var i = 0; i < 64; ++i)
                values.pads.push(DataMgt.getPadInfo(i))
            for (i = 0; i < 32; ++i)
                values.knobs.push(DataMgt.getBQMInfo(i))
            for (i = 0; i < 16; ++i)
                values.faders.push(DataMgt.getClipperInfo(i))
            for (i = 0; i < 3; ++i)
                values.transport.push(DataMgt.getWalkingBeltInfo(i))
            values.sequencer = DataMgt.getWalkingSequencerInfo()
            return values
        }

        function range(first, count) {
            var list = []
            for (var i = 0; i < count; ++i)
                list.push(first + i)
            return list
        }

        function test_padsNoteFillsTheGroupsBank_data() {
            return [
                { tag: "group C ascending", group: "C", bank: 3, start: "36", des: false,
                  numbers: range(36, 16) },
                { tag: "group C descending, never below 0", group: "C", bank: 3, start: "10",
                  des: true, numbers: [10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0] },
                { tag: "group A, bank 1", group: "A", bank: 1, start: "36", des: false,
                  numbers: range(36, 16) },
                { tag: "group D, bank 4", group: "D", bank: 4, start: "100", des: false,
                  numbers: range(100, 16).map(function(n) { return Math.min(n, 127) }) }
            ]
        }

        // Only the PADs "NOTE" box selected: every pad of the group's bank, and nothing else.
        function test_padsNoteFillsTheGroupsBank(data) {
            var first = (data.bank - 1) * 16
            for (var i = first; i < first + 16; ++i)
                DataMgt.setPadInfo(i, "padtype", 2)
            var before = modelValues()
            var page = createPage()
            var target = group(page, data.group)
            clickBox(find(target, "padsNoteBox"))
            typeInto(find(target, "padsNoteStart"), data.start)
            if (data.des)
                mouseClick(find(target, "padsNoteOrder"))
            compare(find(target, "padsNoteOrder").text, data.des ? "Des" : "Asc")
            choose(find(target, "padsNoteChannel"), 9)
            save(target)
            var after = modelValues()
            for (i = 0; i < 16; ++i) {
                var pad = after.pads[first + i]
                compare([pad.padtype, pad.padData, pad.padCh], [0, data.numbers[i], 10],
                        "pad " + (first + i))
                before.pads[first + i] = pad
            }
            compare(after, before)
        }

        function test_eachBoxWritesItsFields_data() {
            return [
                { tag: "knobs CC", box: "knobsCcBox", getter: "getBQMInfo", first: 8, count: 8,
                  fields: { knobsCcStart: "20", knobsCcMin: "5", knobsCcMax: "100" },
                  toggles: ["knobsCcOrder"], channel: "knobsCcChannel",
                  expect: { bqmType: 0, bqmData: range(13, 8).reverse(), bqmLsbMin: 5,
                            bqmLsbMax: 100, bqmCh: 4 } },
                { tag: "knobs PITCH BEND", box: "knobsPitchBox", getter: "getBQMInfo", first: 8,
                  count: 8, fields: { knobsPitchMsbMin: "1", knobsPitchMsbMax: "99",
                                      knobsPitchLsbMin: "2", knobsPitchLsbMax: "98" },
                  toggles: [], channel: "knobsPitchChannel",
                  // The batch writes type 2, and the window's knob pages show it as it is.
                  expect: { bqmType: 2, bqmLsbMin: 2, bqmLsbMax: 98, bqmMsbMin: 1,
                            bqmMsbMax: 99, bqmCh: 4 } },
                { tag: "clipper CC", box: "clipperCcBox", getter: "getClipperInfo", first: 4,
                  count: 4, fields: { clipperCcStart: "50", clipperCcMin: "6", clipperCcMax: "90" },
                  toggles: [], channel: "clipperCcChannel",
                  expect: { clipperType: 0, clipperData: [50, 51, 52, 53], clipperLsbMin: 6,
                            clipperLsbMax: 90, clipperCh: 4 } },
                { tag: "clipper PC", box: "clipperPcBox", getter: "getClipperInfo", first: 4,
                  count: 4, fields: { clipperPcMin: "7", clipperPcMax: "80" }, toggles: [],
                  channel: "clipperPcChannel",
                  expect: { clipperType: 1, clipperLsbMin: 7, clipperLsbMax: 80, clipperCh: 4 } },
                // The fine range is not shown for faders; the box writes the full one.
                { tag: "clipper PITCH BEND", box: "clipperPitchBox", getter: "getClipperInfo",
                  first: 4, count: 4,
                  fields: { clipperPitchMsbMin: "10", clipperPitchMsbMax: "120" }, toggles: [],
                  channel: "clipperPitchChannel",
                  expect: { clipperType: 2, clipperLsbMin: 0, clipperLsbMax: 127,
                            clipperMsbMin: 10, clipperMsbMax: 120, clipperCh: 4 } },
                { tag: "pads CC toggle", box: "padsCcBox", getter: "getPadInfo", first: 16,
                  count: 16, fields: { padsCcStart: "120" }, toggles: ["padsCcType"],
                  channel: "padsCcChannel",
                  expect: { padtype: 1, padMode: 1, padCh: 4,
                            padData: range(120, 16).map(function(n) { return Math.min(n, 127) }) } },
                { tag: "pads PC descending", box: "padsPcBox", getter: "getPadInfo", first: 16,
                  count: 16, fields: { padsPcStart: "40" }, toggles: ["padsPcOrder"],
                  channel: "padsPcChannel",
                  expect: { padtype: 2, padCh: 4, padData: range(25, 16).reverse() } }
            ]
        }

        // Group B, bank 2: each box alone, its fields filled in, channel 4.
        function test_eachBoxWritesItsFields(data) {
            for (var i = 0; i < 16; ++i) {
                DataMgt.setClipperInfo(i, "clipperLsbMin", 33)
                DataMgt.setClipperInfo(i, "clipperLsbMax", 44)
                DataMgt.setPadInfo(i + 16, "padMode", 0)
            }
            var page = createPage()
            var target = group(page, "B")
            clickBox(find(target, data.box))
            for (var name in data.fields) {
                var field = find(target, name)
                if (field.visible)
                    typeInto(field, data.fields[name])
                else
                    field.textInput.text = data.fields[name]
            }
            for (i = 0; i < data.toggles.length; ++i)
                mouseClick(find(target, data.toggles[i]))
            choose(find(target, data.channel), 3)
            save(target)
            for (i = 0; i < data.count; ++i) {
                var info = DataMgt[data.getter](data.first + i)
                for (var key in data.expect) {
                    var expected = data.expect[key]
                    compare(info[key], Array.isArray(expected) ? expected[i] : expected,
                            key + " of control " + (data.first + i))
                }
            }
        }

        function test_saveWithNothingSelectedShowsTheToastOnly() {
            var before = modelValues()
            var page = createPage()
            var target = group(page, "C")
            typeInto(find(target, "padsNoteStart"), "60")
            var toast = find(target, "toast")
            compare(toast.visible, false)
            save(target)
            compare(toast.visible, true)
            compare(toast.content, "Please select parameter block and fill the text field.")
            compare(toast.duration, 3000)
            compare(updateSpy.count, 0)
            compare(modelValues(), before)
            tryCompare(toast, "visible", false, 5000)
        }

        function test_selectionOfSubBoxes_data() {
            return [
                { tag: "pads CC clears NOTE, not COLOR", selected: ["padsNoteBox", "padsColorBox"],
                  click: "padsCcBox",
                  expect: { padsNoteBox: false, padsCcBox: true, padsPcBox: false,
                            padsColorBox: true } },
                { tag: "pads PC clears CC", selected: ["padsCcBox"], click: "padsPcBox",
                  expect: { padsNoteBox: false, padsCcBox: false, padsPcBox: true } },
                { tag: "pads COLOR keeps NOTE", selected: ["padsNoteBox"], click: "padsColorBox",
                  expect: { padsNoteBox: true, padsColorBox: true } },
                { tag: "a second click clears", selected: ["padsNoteBox"], click: "padsNoteBox",
                  expect: { padsNoteBox: false } },
                { tag: "knobs PITCH BEND clears CC", selected: ["knobsCcBox"],
                  click: "knobsPitchBox", expect: { knobsCcBox: false, knobsPitchBox: true } },
                { tag: "clipper PC clears CC and PITCH BEND", selected: ["clipperPitchBox"],
                  click: "clipperPcBox",
                  expect: { clipperCcBox: false, clipperPcBox: true, clipperPitchBox: false } },
                { tag: "boxes of other frames stay", selected: ["knobsCcBox", "clipperCcBox"],
                  click: "padsNoteBox",
                  expect: { knobsCcBox: true, clipperCcBox: true, padsNoteBox: true } },
                { tag: "luminance", selected: [], click: "luminanceBox",
                  expect: { luminanceBox: true } },
                { tag: "a frame is no selection", selected: [], click: "knobsBox",
                  expect: { knobsBox: false } }
            ]
        }

        function test_selectionOfSubBoxes(data) {
            var page = createPage()
            var target = group(page, "A")
            for (var i = 0; i < data.selected.length; ++i)
                clickBox(find(target, data.selected[i]))
            clickBox(find(target, data.click))
            for (var name in data.expect)
                compare(find(target, name).checked, data.expect[name], name)
        }

        // The values a group's fields hold and its selected boxes, found by walking its items,
        // so a field left out of the copy shows up.
        function fieldValues(item, values) {
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var child = children[i]
                if (child.textInput !== undefined)
                    values[child.objectName] = child.textInput.text
                else if (child.text1 !== undefined)
                    values[child.objectName] = child.checked
                else if (child.popup !== undefined && child.currentIndex !== undefined)
                    values[child.objectName] = child.currentIndex
                else if (child.visualPosition !== undefined)
                    values[child.objectName] = child.value
                fieldValues(child, values)
            }
            return values
        }

        function selections(item, values) {
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var child = children[i]
                if (child.borderHoverColor !== undefined && child.checkable)
                    values[child.objectName] = child.checked
                selections(child, values)
            }
            return values
        }

        function fillDistinctly(item) {
            var count = 0
            function visit(parent) {
                var children = parent.children
                for (var i = 0; i < children.length; ++i) {
                    var child = children[i]
                    ++count
                    if (child.textInput !== undefined)
                        child.textInput.text = String(1 + count % 120)
                    else if (child.text1 !== undefined)
                        child.checked = true
                    else if (child.popup !== undefined && child.currentIndex !== undefined)
                        child.currentIndex = 1 + count % 15
                    else if (child.visualPosition !== undefined)
                        child.value = 0.37
                    visit(child)
                }
            }
            visit(item)
        }

        function test_copyButtonTakesTheOtherGroupsValuesButNoSelection_data() {
            return [
                { tag: "copy D in group B", target: "B", button: 2, source: "D", text: "copy D" },
                { tag: "copy B in group A", target: "A", button: 0, source: "B", text: "copy B" },
                { tag: "copy B in group C", target: "C", button: 1, source: "B", text: "copy B" },
                { tag: "copy C in group D", target: "D", button: 2, source: "C", text: "copy C" },
                { tag: "copy A in group D", target: "D", button: 0, source: "A", text: "copy A" }
            ]
        }

        function test_copyButtonTakesTheOtherGroupsValuesButNoSelection(data) {
            var page = createPage()
            var source = group(page, data.source)
            var target = group(page, data.target)
            fillDistinctly(source)
            clickBox(find(source, "padsNoteBox"))
            clickBox(find(source, "luminanceBox"))
            clickBox(find(target, "knobsCcBox"))
            var sourceValues = fieldValues(source, {})
            var sourceSelection = selections(source, {})
            var targetSelection = selections(target, {})
            verify(JSON.stringify(fieldValues(target, {})) !== JSON.stringify(sourceValues))
            var button = find(target, "copyButton" + data.button)
            compare(button.text, data.text)
            mouseClick(button)
            compare(fieldValues(target, {}), sourceValues)
            compare(fieldValues(source, {}), sourceValues)
            compare(selections(target, {}), targetSelection)
            compare(selections(source, {}), sourceSelection)
            compare(String(find(target, "colorSwatch").color),
                    MainLogic.rgbtoStr(parseInt(sourceValues.padsColorRed, 10),
                                       parseInt(sourceValues.padsColorGreen, 10),
                                       parseInt(sourceValues.padsColorBlue, 10)))
        }

        function test_copyButtonsNameTheOtherGroups_data() {
            return [
                { tag: "A", texts: ["copy B", "copy C", "copy D"] },
                { tag: "B", texts: ["copy A", "copy C", "copy D"] },
                { tag: "C", texts: ["copy A", "copy B", "copy D"] },
                { tag: "D", texts: ["copy A", "copy B", "copy C"] }
            ]
        }

        function test_copyButtonsNameTheOtherGroups(data) {
            var target = group(createPage(), data.tag)
            compare([find(target, "copyButton0").text, find(target, "copyButton1").text,
                     find(target, "copyButton2").text], data.texts)
            compare(find(target, "groupTitle").content, "Group " + data.tag)
        }

        function test_colourDialogFillsTheColorFields() {
            var page = createPage()
            var target = group(page, "A")
            var swatch = find(target, "colorSwatch")
            compare(String(swatch.color), "#5e17ce")
            mouseClick(swatch)
            tryCompare(colordlg, "opened", true)
            compare(colordlg.keyIndex, -1)
            compare(colordlg.currentColor, "#5e17ce")
            typeInto(find(colordlg.contentItem, "redField"), "16")
            typeInto(find(colordlg.contentItem, "greenField"), "32")
            typeInto(find(colordlg.contentItem, "blueField"), "48")
            mouseClick(find(colordlg.contentItem, "confirmButton"))
            tryCompare(colordlg, "visible", false)
            compare([find(target, "padsColorRed").textInput.text,
                     find(target, "padsColorGreen").textInput.text,
                     find(target, "padsColorBlue").textInput.text], ["16", "32", "48"])
            compare(String(swatch.color), "#102030")
            var before = modelValues()
            clickBox(find(target, "padsColorBox"))
            save(target)
            var after = modelValues()
            for (var i = 0; i < 16; ++i) {
                var pad = after.pads[i]
                compare([pad.padR, pad.padG, pad.padB], [8, 16, 24], "pad " + i)
                before.pads[i] = pad
            }
            compare(after, before)
        }

        function test_typedComponentPaintsTheSwatch() {
            var target = group(createPage(), "B")
            typeInto(find(target, "padsColorRed"), "300")
            compare(find(target, "padsColorRed").textInput.text, "255")
            compare(String(find(target, "colorSwatch").color), "#ff17ce")
        }

        function test_luminanceAppliesTheSliderValue() {
            DataMgt.setPadBatchColor(2, "#fe0000")
            var page = createPage()
            var target = group(page, "B")
            clickBox(find(target, "luminanceBox"))
            find(target, "luminanceSlider").value = 0.5
            save(target)
            for (var i = 16; i < 32; ++i) {
                var pad = DataMgt.getPadInfo(i)
                compare([pad.padR, pad.padG, pad.padB], [63, 0, 0], "pad " + i)
            }
            compare(DataMgt.getPadInfo(0).padR, 90)
        }

        // The colour goes first, so the brightness darkens the colour just chosen.
        function test_colourThenBrightness() {
            var page = createPage()
            var target = group(page, "D")
            find(target, "colorSwatch").syncColorValue("#fe0000")
            clickBox(find(target, "padsColorBox"))
            clickBox(find(target, "luminanceBox"))
            find(target, "luminanceSlider").value = 0.5
            save(target)
            var pad = DataMgt.getPadInfo(63)
            compare([pad.padR, pad.padG, pad.padB], [63, 0, 0])
        }

        function test_everyFieldSaysWhatItEdits() {
            var target = group(createPage(), "C")
            compare(find(target, "padsNoteStart").accessibleName, "Group C pads note start")
            compare(find(target, "padsNoteBox").Accessible.name, "Group C pads note")
            compare(find(target, "knobsPitchLsbMax").accessibleName,
                    "Group C knobs pitch bend lsb max")
            compare(find(target, "clipperCcChannel").Accessible.name,
                    "Group C clipper cc channel")
            compare(find(target, "colorSwatch").Accessible.name, "Group C pads color choose")
            compare(find(target, "luminanceBox").Accessible.name, "Group C luminance")
            compare(find(target, "knobsBox").Accessible.name, "Group C knobs")
        }

        function focusedName() {
            var item = root.Window.activeFocusItem
            verify(item !== null, "nothing has the focus")
            return item.Accessible.name !== "" ? item.Accessible.name : item.text
        }

        function test_tabVisitsAGroupsFieldsInReadingOrder() {
            var target = group(createPage(), "B")
            find(target, "knobsCcBox").forceActiveFocus()
            var seen = [focusedName()]
            while (seen.length < 60 && seen[seen.length - 1] !== "Group B Save") {
                keyClick(Qt.Key_Tab)
                seen.push(focusedName())
            }
            function box(prefix, fields) {
                return [prefix].concat(fields.map(function(field) { return prefix + " " + field }))
            }
            var order = ["start", "asc/des", "min", "max", "channel"]
            var expected = [].concat(
                box("Group B knobs cc", order),
                box("Group B knobs pitch bend", ["msb min", "msb max", "lsb min", "lsb max",
                                                 "channel"]),
                box("Group B clipper cc", order),
                box("Group B clipper pc", ["min", "max", "channel"]),
                box("Group B clipper pitch bend", ["msb min", "msb max", "channel"]),
                box("Group B pads note", ["start", "asc/des", "channel"]),
                box("Group B pads cc", ["start", "asc/des", "type", "channel"]),
                box("Group B pads pc", ["start", "asc/des", "channel"]),
                box("Group B pads color", ["choose", "red", "green", "blue"]),
                box("Group B luminance", ["level"]),
                ["Group B copy A", "Group B copy C", "Group B copy D", "Group B Save"])
            compare(seen, expected)
            keyClick(Qt.Key_Tab)
            compare(focusedName(), "Group C knobs cc")
        }

        function test_backAsksTheWindowForTheMainPage() {
            var page = createPage()
            mouseClick(find(page, "backButton"))
            compare(view.requests, [false])
        }

        function test_pageAndGroupsInTheirPlaces() {
            var page = createPage()
            compare([page.width, page.height], [1520, 780])
            var xs = []
            for (var i = 0; i < 4; ++i) {
                var target = group(page, "ABCD"[i])
                xs.push(target.x)
                compare([target.y, target.width, target.height], [60, 350, 638])
            }
            compare(xs, [36, 408, 780, 1152])
            var back = find(page, "backButton")
            compare([back.x, back.y, back.width, back.height], [40, 750, 1455, 24])
            compare(back.text, "Back")
        }

        property Component mainComponent: Qt.createComponent("qrc:/qml/main.qml")

        // The Function menu's action: the menus keep their actions as entries until opened.
        function findAction(window, name) {
            var bar = find(window.contentItem, "menuBar")
            for (var i = 0; i < bar.count; ++i) {
                var entries = bar.menuAt(i).entries
                for (var j = 0; j < entries.length; ++j) {
                    if (entries[j].objectName === name)
                        return entries[j]
                }
            }
            fail("no action " + name)
        }

        // The page is built when first chosen, and the window's scaling takes it along then.
        function test_pageScalesWithTheWindow() {
            var window = TestRig.createInContext(mainComponent, null, { "MainLogic": scaledLogic })
            verify(window !== null)
            tryCompare(window, "visible", true)
            findAction(window, "actionFunction").trigger()
            var page = find(window.contentItem, "functionPage")
            var target = group(page, "B")
            compare([target.x, target.y, target.width], [408 * 1.5, 60 * 1.5, 350 * 1.5])
            var start = find(target, "padsNoteStart")
            compare([start.width, start.height], [56 * 1.5, 14 * 1.5])
            compare(find(target, "toast").height, 50 * 1.5)
            compare(find(page, "backButton").width, 1455 * 1.5)
            compare(find(target, "saveButton").font.pixelSize, 12 * 1.5)
            window.destroy()
        }

        // The whole way: the menu shows the page, a bank is filled, "Back" shows the main page
        // with the bank's new values.
        function test_filledBankShowsOnTheMainPageAfterBack() {
            verify(mainComponent.status === Component.Ready, mainComponent.errorString())
            var window = createTemporaryObject(mainComponent, testCase)
            tryCompare(window, "visible", true)
            var content = window.contentItem
            var mainPage = find(content, "mainPage")
            compare(findChild(content, "functionPage"), null)
            findAction(window, "actionFunction").trigger()
            var page = find(content, "functionPage")
            compare(page.visible, true)
            compare(mainPage.visible, false)
            compare(find(content, "logImage").visible, false)
            var target = group(page, "A")
            clickBox(find(target, "padsNoteBox"))
            find(target, "padsNoteStart").textInput.text = "50"
            save(target)
            mouseClick(find(page, "backButton"))
            compare(page.visible, false)
            compare(mainPage.visible, true)
            compare(find(content, "logImage").visible, true)
            // Bank A's bottom-left cell is pad 1.
            compare(find(find(mainPage, "padCell12"), "numberField").textInput.text, "50")
            compare(find(find(mainPage, "padCell0"), "numberField").textInput.text, "62")
        }
    }
}
