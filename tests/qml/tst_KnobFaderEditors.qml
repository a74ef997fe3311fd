import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/component/TabStops.js" as TabStops

// The knob and fader pages against the real DataMgt: what they show of the model, what
// their edits write, and how the three panels of one editor stay equal.
Item {
    id: root
    width: 1000
    height: 900

    // Below the pages the other tests create, so that it takes none of their clicks.
    SwipeView {
        id: swipe
        y: 560
        width: 628
        height: 329
        clip: true
    }

    // Stands in for DataMgt: passes reads on, records writes.
    Component {
        id: recorderComponent
        QtObject {
            property var writes: []
            signal s_updateDate()
            function getBQMInfo(index) { return DataMgt.getBQMInfo(index) }
            function getClipperInfo(index) { return DataMgt.getClipperInfo(index) }
            function setBQMInfo(index, key, value) { writes.push([index, key, value]) }
            function setClipperInfo(index, key, value) { writes.push([index, key, value]) }
        }
    }

    TestCase {
        id: testCase
        name: "KnobFaderEditors"
        when: windowShown

        property Component knobPageComponent: Qt.createComponent("qrc:/qml/modular/BQMPage.qml")
        property Component faderPageComponent: Qt.createComponent("qrc:/qml/modular/TrackPage.qml")

        function init() {
            DataMgt.initDefaultData()
        }

        function createKnobPage(bank) {
            verify(knobPageComponent.status === Component.Ready, knobPageComponent.errorString())
            var page = createTemporaryObject(knobPageComponent, root, { pageNum: bank })
            verify(page !== null)
            return page
        }

        function createFaderPage(bank) {
            verify(faderPageComponent.status === Component.Ready,
                   faderPageComponent.errorString())
            var page = createTemporaryObject(faderPageComponent, root, { pageNum: bank })
            verify(page !== null)
            return page
        }

        function find(parent, name) {
            var found = findChild(parent, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function typeInto(field, text) {
            var input = field.textInput
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        // Chooses an entry the way a user does: opens the list and clicks the entry.
        function choose(box, entry) {
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            var list = box.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(entry) !== null })
            mouseClick(list.itemAtIndex(entry))
            tryCompare(box.popup, "visible", false)
        }

        function refresh() {
            DataMgt.s_updateDate()
        }

        // Knobs and faders alike: the stored type is the index of the tab shown (knob: CC,
        // CHN TOUCH, PITCH BEND; fader: CC, PC, PITCH BEND), read at creation and on a refresh,
        // and a chosen tab stores its index.
        function test_typeIsTheTabIndex_data() {
            var rows = []
            var knobTabs = ["CC", "CHN TOUCH", "PITCH BEND"]
            var faderTabs = ["CC", "PC", "PITCH BEND"]
            var panels = ["ccPanel", "secondPanel", "pitchBendPanel"]
            for (var type = 0; type < 3; ++type) {
                rows.push({ tag: "knob " + knobTabs[type], knob: true, type: type,
                            tabText: knobTabs[type], panel: panels[type] })
                rows.push({ tag: "fader " + faderTabs[type], knob: false, type: type,
                            tabText: faderTabs[type], panel: panels[type] })
            }
            return rows
        }

        function test_typeIsTheTabIndex(data) {
            var key = data.knob ? "bqmType" : "clipperType"
            var stored = function() {
                return (data.knob ? DataMgt.getBQMInfo(2) : DataMgt.getClipperInfo(2))[key]
            }
            var store = function(type) {
                if (data.knob)
                    DataMgt.setBQMInfo(2, key, type)
                else
                    DataMgt.setClipperInfo(2, key, type)
            }
            store(data.type)
            var page = data.knob ? createKnobPage(0) : createFaderPage(0)
            var editor = find(page, data.knob ? "knob3" : "fader3")
            var check = function(type) {
                compare(editor.typeBar.currentIndex, type)
                compare(editor.typeBar.itemAt(type).checked, true)
                var panels = ["ccPanel", "secondPanel", "pitchBendPanel"]
                for (var i = 0; i < 3; ++i)
                    compare(editor[panels[i]].visible, i === type, panels[i])
                compare(stored(), type)
            }
            check(data.type)
            compare(editor.typeBar.itemAt(data.type).text, data.tabText)
            compare(editor.secondPanel.valueField.enabled, false)
            var next = (data.type + 1) % 3
            store(next)
            refresh()
            check(next)
            mouseClick(editor.typeBar.itemAt(data.type))
            check(data.type)
        }

        // Showing the model is no edit: a refresh writes nothing through any editor.
        function test_loadingWritesNothing() {
            var writes = []
            var recorder = recorderComponent.createObject(root, { writes: writes })
            DataMgt.setBQMInfo(3, "bqmType", 2)
            DataMgt.setBQMInfo(4, "bqmType", 1)
            DataMgt.setClipperInfo(1, "clipperType", 2)
            var context = { "DataMgt": recorder }
            var knobs = TestRig.createInContext(knobPageComponent, root, context)
            var faders = TestRig.createInContext(faderPageComponent, root, context)
            verify(knobs !== null && faders !== null)
            compare(find(knobs, "knob4").typeBar.currentIndex, 2)
            recorder.s_updateDate()
            compare(find(knobs, "knob5").typeBar.currentIndex, 1)
            compare(find(faders, "fader2").typeBar.currentIndex, 2)
            compare(recorder.writes, [])
            knobs.destroy()
            faders.destroy()
            recorder.destroy()
        }

        function test_faderPitchBendShowsNoFineRange() {
            var fader = find(createFaderPage(0), "fader1")
            mouseClick(fader.typeBar.itemAt(2))
            var panel = fader.pitchBendPanel
            compare(panel.visible, true)
            compare(panel.msbMinField.visible, true)
            compare(panel.lsbMinField.visible, false)
            compare(panel.lsbMaxField.visible, false)
            compare(panel.channelBox.y, 44)
            var knob = find(createKnobPage(0), "knob1")
            mouseClick(knob.typeBar.itemAt(2))
            compare(knob.pitchBendPanel.lsbMinField.visible, true)
            compare(knob.pitchBendPanel.channelBox.y, 62)
        }

        function test_faderCcMaxReachesTheOtherPanels() {
            var page = createFaderPage(0)
            var fader = find(page, "fader2")
            typeInto(fader.ccPanel.maxField, "90")
            compare(DataMgt.getClipperInfo(1).clipperLsbMax, 90)
            compare(fader.secondPanel.maxField.textInput.text, "90")
            compare(fader.pitchBendPanel.lsbMaxField.textInput.text, "90")
            // Only the edited field's key and fader changed.
            compare(DataMgt.getClipperInfo(0).clipperLsbMax, 127)
            compare(DataMgt.getClipperInfo(1).clipperLsbMin, 0)
            compare(DataMgt.getClipperInfo(1).clipperMsbMax, 127)
        }

        function test_rangeEditsFromAnyPanel_data() {
            return [
                { tag: "knob pitch-bend LSB min", pitchBend: true, field: "lsbMinField",
                  key: "bqmLsbMin", typed: "12", low: true },
                { tag: "knob pitch-bend LSB max", pitchBend: true, field: "lsbMaxField",
                  key: "bqmLsbMax", typed: "99", low: false },
                { tag: "knob CC min", pitchBend: false, field: "minField", key: "bqmLsbMin",
                  typed: "7", low: true },
                { tag: "knob CC max clamped", pitchBend: false, field: "maxField",
                  key: "bqmLsbMax", typed: "300", low: false }
            ]
        }

        function test_rangeEditsFromAnyPanel(data) {
            DataMgt.setBQMInfo(3, "bqmLsbMin", 1)
            DataMgt.setBQMInfo(3, "bqmLsbMax", 50)
            var knob = find(createKnobPage(0), "knob4")
            if (data.pitchBend)
                mouseClick(knob.typeBar.itemAt(2))
            var panel = data.pitchBend ? knob.pitchBendPanel : knob.ccPanel
            typeInto(panel[data.field], data.typed)
            var shown = panel[data.field].textInput.text
            compare(DataMgt.getBQMInfo(3)[data.key], parseInt(shown, 10))
            var others = data.low ? [knob.ccPanel.minField, knob.secondPanel.minField,
                                     knob.pitchBendPanel.lsbMinField]
                                  : [knob.ccPanel.maxField, knob.secondPanel.maxField,
                                     knob.pitchBendPanel.lsbMaxField]
            for (var i = 0; i < others.length; ++i)
                compare(others[i].textInput.text, shown)
        }

        function test_msbRangeAndValueWrites() {
            var knob = find(createKnobPage(1), "knob2")
            typeInto(knob.ccPanel.valueField, "64")
            compare(DataMgt.getBQMInfo(9).bqmData, 64)
            compare(knob.pitchBendPanel.valueField.textInput.text, "64")
            compare(knob.secondPanel.valueField.textInput.text, "64")
            mouseClick(knob.typeBar.itemAt(2))
            typeInto(knob.pitchBendPanel.msbMinField, "3")
            typeInto(knob.pitchBendPanel.msbMaxField, "100")
            compare(DataMgt.getBQMInfo(9).bqmMsbMin, 3)
            compare(DataMgt.getBQMInfo(9).bqmMsbMax, 100)
        }

        function test_channelChosenOnOneKnobPanelSelectsItOnTheOthers() {
            var knob = find(createKnobPage(0), "knob1")
            mouseClick(knob.typeBar.itemAt(2))
            choose(knob.pitchBendPanel.channelBox, 9)
            compare(DataMgt.getBQMInfo(0).bqmCh, 10)
            compare(knob.ccPanel.channelBox.currentIndex, 9)
            compare(knob.secondPanel.channelBox.currentIndex, 9)
            compare(knob.ccPanel.channelBox.displayText, "10")
        }

        function test_buttonRofFader2InBankA() {
            var page = createFaderPage(0)
            var button = find(find(page, "buttons2"), "buttonR")
            var before = DataMgt.getClipperInfo(1)
            var neighbour = DataMgt.getClipperInfo(0)
            var mode = find(button, "modeButton")
            var toggled = before.clipperAtMode2 === 0 ? 1 : 0
            mouseClick(mode)
            compare(mode.checked, toggled === 1)
            typeInto(find(button, "numberField"), "55")
            choose(find(button, "channelBox"), 6)
            mouseClick(find(button, "typeBar").itemAt(1))
            var after = DataMgt.getClipperInfo(1)
            compare(after.clipperAtData2, 55)
            compare(after.clipperAtChannel2, 7)
            compare(after.clipperAtMode2, toggled)
            compare(after.clipperAtBehavior2, 1)
            var untouched = ["clipperType", "clipperData", "clipperCh", "clipperAtData0",
                             "clipperAtData1", "clipperAtChannel0", "clipperAtChannel1",
                             "clipperAtMode0", "clipperAtMode1", "clipperAtBehavior0",
                             "clipperAtBehavior1"]
            for (var i = 0; i < untouched.length; ++i)
                compare(after[untouched[i]], before[untouched[i]], untouched[i])
            compare(DataMgt.getClipperInfo(0), neighbour)
        }

        function test_buttonsLoadTheirOwnKeys() {
            var page = createFaderPage(0)
            var block = find(page, "buttons2")
            var names = ["M", "S", "R"]
            for (var n = 0; n < 3; ++n) {
                DataMgt.setClipperInfo(1, "clipperAtData" + n, 40 + n)
                DataMgt.setClipperInfo(1, "clipperAtChannel" + n, 3 + n)
                DataMgt.setClipperInfo(1, "clipperAtMode" + n, n === 1 ? 1 : 0)
                DataMgt.setClipperInfo(1, "clipperAtBehavior" + n, n === 2 ? 1 : 0)
            }
            refresh()
            for (n = 0; n < 3; ++n) {
                var button = find(block, "button" + names[n])
                compare(find(button, "numberField").textInput.text, String(40 + n), names[n])
                compare(find(button, "channelBox").currentIndex, 2 + n, names[n])
                compare(find(button, "modeButton").checked, n === 1, names[n])
                compare(find(button, "typeBar").currentIndex, n === 2 ? 1 : 0, names[n])
            }
        }

        function test_knobPageCreatedAfterValuesWereSetShowsThem() {
            DataMgt.setBQMInfo(20, "bqmType", 2)
            DataMgt.setBQMInfo(20, "bqmData", 77)
            DataMgt.setBQMInfo(20, "bqmCh", 12)
            DataMgt.setBQMInfo(20, "bqmLsbMin", 5)
            DataMgt.setBQMInfo(20, "bqmLsbMax", 120)
            DataMgt.setBQMInfo(20, "bqmMsbMin", 2)
            DataMgt.setBQMInfo(20, "bqmMsbMax", 110)
            var stored = DataMgt.getBQMInfo(20)
            var knob = find(createKnobPage(2), "knob5")
            compare(knob.typeBar.currentIndex, 2)
            compare(knob.pitchBendPanel.visible, true)
            compare(knob.pitchBendPanel.valueField.textInput.text, "77")
            compare(knob.ccPanel.valueField.textInput.text, "77")
            compare(knob.pitchBendPanel.channelBox.currentIndex, 11)
            compare(knob.pitchBendPanel.lsbMinField.textInput.text, "5")
            compare(knob.ccPanel.maxField.textInput.text, "120")
            compare(knob.pitchBendPanel.msbMinField.textInput.text, "2")
            compare(knob.pitchBendPanel.msbMaxField.textInput.text, "110")
            // The hidden second panel shows the same set.
            compare(knob.secondPanel.valueField.textInput.text, "77")
            compare(knob.secondPanel.minField.textInput.text, "5")
            compare(knob.secondPanel.maxField.textInput.text, "120")
            compare(knob.secondPanel.channelBox.currentIndex, 11)
            // Creating the page wrote nothing over the model.
            compare(DataMgt.getBQMInfo(20), stored)
        }

        function test_faderPageCreatedAfterValuesWereSetShowsThem() {
            DataMgt.setClipperInfo(15, "clipperData", 88)
            DataMgt.setClipperInfo(15, "clipperAtData1", 66)
            var stored = DataMgt.getClipperInfo(15)
            var page = createFaderPage(3)
            compare(find(page, "fader4").ccPanel.valueField.textInput.text, "88")
            var button = find(find(page, "buttons4"), "buttonS")
            compare(find(button, "numberField").textInput.text, "66")
            compare(DataMgt.getClipperInfo(15), stored)
        }

        function test_knobIndexMapping_data() {
            return [
                { tag: "bank A knob 1", bank: 0, knob: 1, index: 0 },
                { tag: "bank B knob 8", bank: 1, knob: 8, index: 15 },
                { tag: "bank C knob 5", bank: 2, knob: 5, index: 20 },
                { tag: "bank D knob 8", bank: 3, knob: 8, index: 31 }
            ]
        }

        function test_knobIndexMapping(data) {
            var knob = find(createKnobPage(data.bank), "knob" + data.knob)
            compare(knob.modelIndex, data.index)
            DataMgt.setBQMInfo(data.index, "bqmData", 100 + data.knob)
            refresh()
            compare(knob.ccPanel.valueField.textInput.text, String(100 + data.knob))
            typeInto(knob.ccPanel.minField, "9")
            compare(DataMgt.getBQMInfo(data.index).bqmLsbMin, 9)
        }

        function test_faderIndexMapping_data() {
            return [
                { tag: "bank A fader 1", bank: 0, fader: 1, index: 0 },
                { tag: "bank B fader 2", bank: 1, fader: 2, index: 5 },
                { tag: "bank C fader 3", bank: 2, fader: 3, index: 10 },
                { tag: "bank D fader 4", bank: 3, fader: 4, index: 15 }
            ]
        }

        function test_faderIndexMapping(data) {
            var page = createFaderPage(data.bank)
            var fader = find(page, "fader" + data.fader)
            compare(fader.modelIndex, data.index)
            DataMgt.setClipperInfo(data.index, "clipperData", 100 + data.fader)
            DataMgt.setClipperInfo(data.index, "clipperAtData0", 50 + data.fader)
            refresh()
            compare(fader.ccPanel.valueField.textInput.text, String(100 + data.fader))
            var button = find(find(page, "buttons" + data.fader), "buttonM")
            compare(find(button, "numberField").textInput.text, String(50 + data.fader))
            typeInto(fader.ccPanel.minField, "9")
            compare(DataMgt.getClipperInfo(data.index).clipperLsbMin, 9)
        }

        // The main page gives each bank's pages their bank, the banks built after the first
        // as well.
        function test_mainPagePlacesEachBank() {
            var component = Qt.createComponent("qrc:/qml/modular/MainPage.qml")
            verify(component.status === Component.Ready, component.errorString())
            var mainPage = createTemporaryObject(component, root)
            verify(mainPage !== null)
            mainPage.buildHiddenBanks()
            tryVerify(function() { return mainPage.allBanksBuilt })
            compare(find(find(mainPage, "knobPage2"), "knob5").modelIndex, 20)
            compare(find(find(mainPage, "faderPage3"), "fader4").modelIndex, 15)
            compare(find(find(mainPage, "faderPage3"), "buttons4").faderIndex, 15)
        }

        function focusedName() {
            var item = root.Window.activeFocusItem
            return item ? item.Accessible.name : ""
        }

        // Every control Tab can reach, on every panel, says which control and field it edits.
        function test_everyFieldNamesWhatItEdits_data() {
            return [
                { tag: "knobs", create: createKnobPage, subject: "Knob ", controls: 8 },
                { tag: "faders", create: createFaderPage, subject: "Fader ", controls: 4 }
            ]
        }

        function test_everyFieldNamesWhatItEdits(data) {
            var stops = TabStops.collect(data.create(0))
            verify(stops.length > 0)
            var perControl = {}
            for (var i = 0; i < stops.length; ++i) {
                var name = stops[i].Accessible.name
                var match = new RegExp("^" + data.subject + "(\\d) \\S").exec(name)
                verify(match !== null, "unnamed or misnamed: '" + name + "'")
                perControl[match[1]] = (perControl[match[1]] || 0) + 1
            }
            compare(Object.keys(perControl).length, data.controls)
        }

        function test_tabWalksAKnobInReadingOrder() {
            var page = createKnobPage(0)
            find(page, "knob1").ccPanel.valueField.textInput.forceActiveFocus()
            var seen = [focusedName()]
            for (var i = 0; i < 7; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(focusedName())
            }
            var tabs = find(page, "knob1").typeBar
            compare(seen, ["Knob 1 CC", "Knob 1 CC min", "Knob 1 CC max", "Knob 1 channel",
                           "Knob 1 type " + tabs.itemAt(0).text,
                           "Knob 1 type " + tabs.itemAt(1).text,
                           "Knob 1 type " + tabs.itemAt(2).text, "Knob 2 CC"])
        }

        function test_tabWalksAFaderThenItsButtons() {
            var page = createFaderPage(0)
            var fader = find(page, "fader2")
            mouseClick(fader.typeBar.itemAt(2))
            fader.pitchBendPanel.msbMinField.textInput.forceActiveFocus()
            var seen = [focusedName()]
            for (var i = 0; i < 7; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(focusedName())
            }
            var tabs = fader.typeBar
            compare(seen, ["Fader 2 pitch bend MSB min", "Fader 2 pitch bend MSB max",
                           "Fader 2 channel", "Fader 2 type " + tabs.itemAt(0).text,
                           "Fader 2 type " + tabs.itemAt(1).text,
                           "Fader 2 type " + tabs.itemAt(2).text,
                           "Fader 2 button M number", "Fader 2 button M mode"])
        }

        function test_tabSkipsThePagesOutOfView() {
            var first = createKnobPage(0)
            var second = createKnobPage(1)
            swipe.addItem(first)
            swipe.addItem(second)
            swipe.currentIndex = 0
            find(first, "knob8").ccPanel.channelBox.forceActiveFocus()
            for (var i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                var item = root.Window.activeFocusItem
                for (var up = item; up; up = up.parent)
                    verify(up !== second, "Tab reached a page out of view")
            }
            swipe.currentIndex = 1
            find(second, "knob1").ccPanel.maxField.textInput.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            compare(focusedName(), "Knob 1 channel")
            swipe.removeItem(second)
            swipe.removeItem(first)
        }
    }
}
