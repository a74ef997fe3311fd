import QtQuick 2.15
import QtTest 1.2
import "qrc:/qml/modular"
import "qrc:/qml"

// The parameter pane and the transport page against the real DataMgt, with recording
// stand-ins in front of DataMgt and MainLogic that pass every call on to the real objects.
Item {
    id: root
    width: 400
    height: 400

    // Calls of both stand-ins in one list, so that the order of writes and send shows.
    property var calls: []

    QtObject {
        id: dataRecorder
        signal s_updateDate()
        function getWalkingSequencerInfo() { return DataMgt.getWalkingSequencerInfo() }
        function setWalkingSequencer(mode, value) {
            root.calls.push(mode + " " + value)
            DataMgt.setWalkingSequencer(mode, value)
        }
        function getWalkingBeltInfo(index) { return DataMgt.getWalkingBeltInfo(index) }
        function setWalkingBeltInfo(index, key, value) {
            root.calls.push(index + " " + key + " " + value)
            DataMgt.setWalkingBeltInfo(index, key, value)
        }
    }

    QtObject {
        id: logicRecorder
        function sendData() { root.calls.push("sendData") }
        function getData() { root.calls.push("getData") }
        function getScalingRate() { return 1.0 }
    }

    Component {
        id: paneComponent
        ParameterSettingPage {}
    }

    Component {
        id: transportComponent
        WalkingBeltPage {}
    }

    // The parameter panel's two pieces under a scaler, as the window scales them at start.
    Component {
        id: scaledComponent
        Item {
            id: box
            property alias scaler: scaler
            width: 303
            height: 339
            ParameterSettingPage {}
            WalkingBeltPage { x: 27; y: 158 }
            AutoResize {
                id: scaler
                target: box
            }
        }
    }

    TestCase {
        id: testCase
        name: "ParameterPages"
        when: windowShown

        property var created: []

        // A model state that differs from the controls' initial state in every setting.
        readonly property var storedSettings: [
            ["NoteRepeatTempo", 133], ["NoteRepeatTimeDiv", 5], ["NoteRepeatSwing", 7],
            ["NoteRepeatGate", 19], ["SeqTempo", 97], ["SeqSwing", 3], ["curveType", 2],
            ["uniStreng", 101], ["SeqTimeDiv", 1]
        ]

        function init() {
            DataMgt.initDefaultData()
            root.calls = []
        }

        // Every transport button a control change on channel 1, momentary, numbered 10 + index.
        function storePlainTransport() {
            for (var i = 0; i < 3; ++i) {
                DataMgt.setWalkingBeltInfo(i, "wbtype", 0)
                DataMgt.setWalkingBeltInfo(i, "wbData", 10 + i)
                DataMgt.setWalkingBeltInfo(i, "wbCh", 1)
                DataMgt.setWalkingBeltInfo(i, "wbMode", 0)
            }
        }

        function cleanup() {
            for (var i = 0; i < created.length; ++i)
                created[i].destroy()
            created = []
            wait(0)
        }

        function createWatched(component) {
            var object = TestRig.createInContext(component, root, {
                "DataMgt": dataRecorder, "MainLogic": logicRecorder
            })
            verify(object !== null)
            created.push(object)
            return object
        }

        function part(item, name) {
            var found = findChild(item, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function storeSettings(settings) {
            for (var i = 0; i < settings.length; ++i)
                DataMgt.setWalkingSequencer(settings[i][0], settings[i][1])
        }

        function expectedWrites(settings) {
            return settings.map(function (s) { return s[0] + " " + s[1] })
        }

        function typeInto(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        function test_sendBeforeAnyRefreshWritesTheModelsValues() {
            storeSettings(storedSettings)
            var pane = createWatched(paneComponent)
            mouseClick(part(pane, "sendButton"))
            compare(root.calls, expectedWrites(storedSettings).concat(["sendData"]))
        }

        function test_sendWritesThePaneInOrderThenSends() {
            var pane = createWatched(paneComponent)
            typeInto(part(pane, "noteRepeatTempo").textInput, "300")
            part(pane, "noteRepeatTimeDiv").currentIndex = 7
            part(pane, "noteRepeatSwing").currentIndex = 1
            var gate = part(pane, "noteRepeatGate")
            gate.currentIndex = gate.count - 1
            typeInto(part(pane, "sequencerTempo").textInput, "")
            part(pane, "padCurve").currentIndex = 3
            typeInto(part(pane, "fixedVelocity").textInput, "64")
            // Leaving the field writes it once more, as its edit ends again.
            part(pane, "sendButton").forceActiveFocus()
            root.calls = []
            mouseClick(part(pane, "sendButton"))
            compare(root.calls, ["NoteRepeatTempo 240", "NoteRepeatTimeDiv 7", "NoteRepeatSwing 1",
                                 "NoteRepeatGate 19", "SeqTempo 20", "SeqSwing 0", "curveType 3",
                                 "uniStreng 64", "SeqTimeDiv 0", "sendData"])
            compare(DataMgt.getWalkingSequencerInfo().noteRepeatTempo, 240)
        }

        // Opens the list and clicks the entry, as a user chooses it.
        function choose(box, entry) {
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            var list = box.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(entry) !== null })
            mouseClick(list.itemAtIndex(entry))
            tryCompare(box.popup, "visible", false)
        }

        // Each control writes its value when its edit ends, without a send.
        function test_eachControlWritesWhenItsEditEnds_data() {
            return [
                { tag: "note repeat tempo", name: "noteRepeatTempo", typed: "96",
                  written: ["NoteRepeatTempo", 96], read: "noteRepeatTempo" },
                { tag: "note repeat time division", name: "noteRepeatTimeDiv", entry: 3,
                  written: ["NoteRepeatTimeDiv", 3], read: "noteRepeatTimeDiv" },
                { tag: "note repeat swing", name: "noteRepeatSwing", entry: 9,
                  written: ["NoteRepeatSwing", 9], read: "noteRepeatSwing" },
                { tag: "note repeat gate", name: "noteRepeatGate", entry: 12,
                  written: ["NoteRepeatGate", 12], read: "noteRepeatGate" },
                { tag: "sequencer tempo clamped", name: "sequencerTempo", typed: "300",
                  written: ["SeqTempo", 240], read: "seqTempo" },
                { tag: "fixed velocity clamped", name: "fixedVelocity", typed: "200",
                  written: ["uniStreng", 127], read: "uniStreng" },
                { tag: "velocity curve", name: "padCurve", entry: 1,
                  written: ["curveType", 1], read: "curveType" }
            ]
        }

        function test_eachControlWritesWhenItsEditEnds(data) {
            DataMgt.setWalkingSequencer("uniStreng", 5)
            var pane = createWatched(paneComponent)
            var control = part(pane, data.name)
            if (data.typed !== undefined)
                typeInto(control.textInput, data.typed)
            else
                choose(control, data.entry)
            compare(root.calls, [data.written.join(" ")])
            compare(DataMgt.getWalkingSequencerInfo()[data.read], data.written[1])
        }

        function test_recordMarqueeWritesAtOnce() {
            var pane = createWatched(paneComponent)
            var marquee = part(pane, "recordMarquee")
            compare(marquee.checked, false)
            mouseClick(marquee)
            compare(root.calls, ["SeqTimeDiv 1"])
            compare(DataMgt.getWalkingSequencerInfo().seqTimeDiv, 1)
            mouseClick(marquee)
            compare(root.calls, ["SeqTimeDiv 1", "SeqTimeDiv 0"])
        }

        function test_refreshShowsTheModel() {
            var pane = createWatched(paneComponent)
            storeSettings(storedSettings)
            dataRecorder.s_updateDate()
            compare(part(pane, "noteRepeatTempo").textInput.text, "133")
            compare(part(pane, "noteRepeatTimeDiv").currentText, "1/16T")
            compare(part(pane, "noteRepeatSwing").currentText, "70%")
            compare(part(pane, "noteRepeatGate").currentText, "200%")
            compare(part(pane, "sequencerTempo").textInput.text, "97")
            compare(part(pane, "sequencerSwing").currentIndex, 3)
            compare(part(pane, "recordMarquee").checked, true)
            compare(part(pane, "padCurve").currentText, "LIN")
            compare(part(pane, "fixedVelocity").textInput.text, "101")
            compare(root.calls, [])
        }

        function test_getAsksTheController() {
            var pane = createWatched(paneComponent)
            mouseClick(part(pane, "getButton"))
            compare(root.calls, ["getData"])
        }

        function test_paneControlsAreNamed_data() {
            return [
                { tag: "noteRepeatTempo", name: "Note repeat tempo", field: true },
                { tag: "noteRepeatTimeDiv", name: "Note repeat time division" },
                { tag: "noteRepeatSwing", name: "Note repeat swing" },
                { tag: "noteRepeatGate", name: "Note repeat gate" },
                { tag: "sequencerTempo", name: "Sequencer tempo", field: true },
                { tag: "recordMarquee", name: "Record marquee" },
                { tag: "fixedVelocity", name: "Fixed velocity", field: true },
                { tag: "padCurve", name: "Velocity curve" },
                { tag: "sendButton", shownText: true },
                { tag: "getButton", shownText: true }
            ]
        }

        function test_paneControlsAreNamed(data) {
            var pane = createWatched(paneComponent)
            var control = part(pane, data.tag)
            // The buttons are named by the text they show, in the current language.
            var name = data.shownText ? control.text : data.name
            verify(name !== "")
            compare((data.field ? control.textInput : control).Accessible.name, name)
        }

        function checkTabOrder(order) {
            order[0].forceActiveFocus()
            verify(order[0].activeFocus)
            for (var i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(order[i].activeFocus, "Tab stop " + i + ": " + order[i].objectName)
            }
        }

        function test_tabVisitsThePaneInReadingOrder() {
            var pane = createWatched(paneComponent)
            checkTabOrder([part(pane, "noteRepeatTempo").textInput,
                           part(pane, "noteRepeatTimeDiv"), part(pane, "noteRepeatSwing"),
                           part(pane, "noteRepeatGate"), part(pane, "sequencerTempo").textInput,
                           part(pane, "recordMarquee"), part(pane, "fixedVelocity").textInput,
                           part(pane, "padCurve"), part(pane, "sendButton"),
                           part(pane, "getButton")])
        }

        function test_transportButtonsLoadAtCreationAndOnRefresh() {
            storePlainTransport()
            DataMgt.setWalkingBeltInfo(2, "wbtype", 1)
            DataMgt.setWalkingBeltInfo(2, "wbCh", 16)
            DataMgt.setWalkingBeltInfo(2, "wbMode", 1)
            var page = createWatched(transportComponent)
            var record = part(page, "transportButton2")
            compare(part(record, "typeBar").currentIndex, 1)
            compare(part(record, "numberField").textInput.text, "12")
            compare(part(record, "channelBox").currentText, "16")
            compare(part(record, "modeButton").checked, true)
            compare(part(record, "modeButton").enabled, false)
            DataMgt.setWalkingBeltInfo(0, "wbData", 77)
            dataRecorder.s_updateDate()
            compare(part(part(page, "transportButton0"), "numberField").textInput.text, "77")
            compare(root.calls, [])
        }

        function test_transportEditsWriteTheirButton_data() {
            return [
                { tag: "start number", index: 0, edit: "number", written: "0 wbData 90" },
                { tag: "stop channel", index: 1, edit: "channel", written: "1 wbCh 2" },
                { tag: "record type", index: 2, edit: "type", written: "2 wbtype 1" },
                { tag: "start mode", index: 0, edit: "mode", written: "0 wbMode 1" },
                { tag: "record number", index: 2, edit: "number", written: "2 wbData 90" }
            ]
        }

        function test_transportEditsWriteTheirButton(data) {
            storePlainTransport()
            var page = createWatched(transportComponent)
            var editor = part(page, "transportButton" + data.index)
            if (data.edit === "number") {
                typeInto(part(editor, "numberField").textInput, "90")
            } else if (data.edit === "channel") {
                part(editor, "channelBox").forceActiveFocus()
                keyClick(Qt.Key_Down)
            } else if (data.edit === "type") {
                mouseClick(part(editor, "typeBar").itemAt(1))
                compare(part(editor, "modeButton").enabled, false)
            } else {
                mouseClick(part(editor, "modeButton"))
            }
            // The page writes through TransportModel, which calls the real DataMgt: the
            // stand-in sees nothing, and the image holds that one edit and no other.
            compare(root.calls, [])
            var key = data.written.split(" ")[1]
            var value = parseInt(data.written.split(" ")[2], 10)
            for (var i = 0; i < 3; ++i) {
                var info = DataMgt.getWalkingBeltInfo(i)
                var plain = { wbtype: 0, wbData: 10 + i, wbCh: 1, wbMode: 0 }
                for (var field in plain) {
                    var expected = i === data.index && field === key ? value : plain[field]
                    compare(info[field], expected, i + " " + field)
                }
            }
        }

        function test_piecesScaleWithTheScene() {
            var box = createTemporaryObject(scaledComponent, root)
            box.scaler.verticalRatio = 1.5
            box.scaler.begin()
            box.scaler.horizontalRatio = 1.5
            // Positioners would place their items again before the next frame.
            waitForRendering(box)
            var send = part(box, "sendButton")
            compare(send.x, 120 * 1.5)
            compare(send.width, 85 * 1.5)
            var record = part(box, "transportButton2")
            var corner = record.mapToItem(box, 0, 0)
            compare(corner.x, (27 + 2 * (72 + 20)) * 1.5)
            compare(corner.y, (158 + 17 + 5) * 1.5)
            compare(record.width, 72 * 1.5)
            compare(part(record, "numberField").textInput.font.pixelSize, 12 * 1.5)
        }

        function test_tabGoesFromButtonToButton() {
            var page = createWatched(transportComponent)
            var start = part(page, "transportButton0")
            var stop = part(page, "transportButton1")
            checkTabOrder([part(start, "typeBar").itemAt(0), part(start, "typeBar").itemAt(1),
                           part(stop, "numberField").textInput])
            compare(part(stop, "channelBox").Accessible.name, "Stop button channel")
        }
    }
}
