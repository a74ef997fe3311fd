import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2

// The main window with the real context objects, and with stand-ins where a test watches
// what the scene calls.
Item {
    id: root
    width: 200
    height: 200

    // Records what the scene asks of the main object.
    QtObject {
        id: logicSpy
        property var calls: []
        signal showHint(bool isSend, bool isSuccess)
        signal screenChanged()
        signal devStateChanged(bool state)
        function openFile() { calls.push("openFile") }
        function save() { calls.push("save") }
        function saveAs() { calls.push("saveAs") }
        function sendData() { calls.push("sendData") }
        function getData() { calls.push("getData") }
        function probeConfiguration() { calls.push("probeConfiguration") }
        function getVerData() { calls.push("getVerData") }
        function openLink(name) { calls.push("openLink " + name) }
        function updateProgra(x, y) { calls.push("updateProgra " + x + "," + y) }
        property real rate: 1.0
        function getScalingRate() { return rate }
        function getScreenScaleFactor() { return 1.0 }
        function getSoftVersion() { return "1.0.0.2" }
        function rgbtoStr(r, g, b) { return MainLogic.rgbtoStr(r, g, b) }
        property QtObject history: QtObject {
            property bool canUndo: false
            property bool canRedo: false
            property bool modified: false
        }
        function undo() { calls.push("undo") }
        function redo() { calls.push("redo") }
        function mayClose() { return true }
    }

    QtObject {
        id: dataSpy
        property var calls: []
        signal s_updateDate()
        function initDefaultData() { calls.push("initDefaultData") }
        // The pages read the real model's values.
        function getPadInfo(index) { return DataMgt.getPadInfo(index) }
    }

    QtObject {
        id: tranSpy
        property var calls: []
        property string currentLanguage: "English"
        function getLanguage() { return currentLanguage }
        function reTrans(language) { calls.push("reTrans " + language) }
        function setLanguage(language) { calls.push("setLanguage " + language) }
    }

    SignalSpy {
        id: hintSpy
        target: MainLogic
        signalName: "showHint"
    }

    SignalSpy {
        id: updateSpy
        target: DataMgt
        signalName: "s_updateDate"
    }

    TestCase {
        id: testCase
        name: "MainScene"
        when: windowShown

        property Component mainComponent: Qt.createComponent("qrc:/qml/main.qml")

        function createRealScene() {
            verify(mainComponent.status === Component.Ready, mainComponent.errorString())
            var window = createTemporaryObject(mainComponent, testCase)
            verify(window !== null)
            tryCompare(window, "visible", true)
            return window
        }

        function createWatchedScene() {
            logicSpy.calls = []
            dataSpy.calls = []
            tranSpy.calls = []
            var window = TestRig.createInContext(mainComponent, null, {
                "MainLogic": logicSpy, "DataMgt": dataSpy, "Tran": tranSpy
            })
            verify(window !== null)
            watched.push(window)
            return window
        }

        property var watched: []

        function cleanup() {
            for (var i = 0; i < watched.length; ++i)
                watched[i].destroy()
            watched = []
            wait(0)
        }

        // The menus' actions: the menus keep them as entries until they first open.
        function findAction(window, name) {
            function search(entries) {
                for (var j = 0; j < entries.length; ++j) {
                    if (entries[j].objectName === name)
                        return entries[j]
                    var found = entries[j].entries !== undefined ? search(entries[j].entries)
                                                                 : null
                    if (found)
                        return found
                }
                return null
            }
            var bar = find(window, "menuBar")
            for (var i = 0; i < bar.count; ++i) {
                var found = search(bar.menuAt(i).entries)
                if (found)
                    return found
            }
            fail("no action " + name)
        }

        function test_menusBuildTheirEntriesOnFirstOpen() {
            var window = createWatchedScene()
            tryCompare(window, "visible", true)
            var bar = find(window, "menuBar")
            var fileMenu = bar.menuAt(0)
            compare(fileMenu.title, "File")
            compare(fileMenu.count, 0)
            fileMenu.open()
            tryCompare(fileMenu, "opened", true)
            compare(fileMenu.count, 8) // Recent Presets after Open
            compare(fileMenu.itemAt(0).text, "Open")
            compare(fileMenu.itemAt(0).height, 35)
            compare(fileMenu.itemAt(7).text, "Quit")
            fileMenu.close()
            var helpMenu = bar.menuAt(2)
            helpMenu.open()
            tryCompare(helpMenu, "opened", true)
            compare(helpMenu.count, 4)
            var languageMenu = helpMenu.menuAt(3)
            compare(languageMenu.title, "Language")
            languageMenu.open()
            tryCompare(languageMenu, "opened", true)
            compare(languageMenu.count, 2)
            compare(languageMenu.itemAt(0).text, "简体中文")
            languageMenu.close()
            helpMenu.close()
        }

        function find(window, name) {
            var found = findChild(window.contentItem, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function test_windowFollowsScreenScaleFactor() {
            var window = createRealScene()
            var factor = MainLogic.getScreenScaleFactor()
            compare(window.title, "kalvorDesk2widonw")
            fuzzyCompare(window.width, 1520 * factor, 1)
            fuzzyCompare(window.height, 780 * factor, 1)
            fuzzyCompare(find(window, "mainPage").width, 1500 * factor, 0.01)
        }

        function test_windowAtScaleOneKeepsDesignSize() {
            var window = createWatchedScene()
            compare(window.width, 1520)
            compare(window.height, 780)
            var page = find(window, "mainPage")
            compare(page.x, 10)
            compare(page.y, 70)
            compare(page.width, 1500)
            compare(page.height, 660)
            compare(find(window, "padPanel").width, 548)
            compare(find(window, "padPanel").x, 1500 - 3 - 548)
            compare(find(window, "hintState").width, 170)
            compare(find(window, "knobTabs").itemAt(0).width, 71)
        }

        function test_hintTextAndTiming() {
            var window = createRealScene()
            var hint = find(window, "hintState")
            compare(hint.state, "")
            MainLogic.showHint(true, false)
            compare(hint.text, "Failed to send data")
            compare(hint.state, "pop")
            wait(1000)
            MainLogic.showHint(false, true)
            compare(hint.text, "Getting data succeeded")
            wait(1000) // 2000 ms after the first hint: still shown for the second
            compare(hint.state, "pop")
            tryCompare(hint, "state", "", 1000)
            MainLogic.showHint(true, true)
            compare(hint.text, "Succeeded in sending data")
            MainLogic.showHint(false, false)
            compare(hint.text, "Failed to get data")
        }

        function test_connectionIndicator() {
            var window = createRealScene()
            var label = find(window, "connectLabel")
            var dot = find(window, "connectDot")
            compare(label.text, "No device found")
            MainLogic.devStateChanged(false)
            compare(label.text, "No device found")
            compare(String(dot.color), "#707070")
            MainLogic.devStateChanged(true)
            compare(label.text, "Device connected")
            compare(String(dot.color), "#ff7900")
            MainLogic.devStateChanged(false)
            compare(label.text, "No device found")
        }

        function test_connectionLabelOnOneLineClearOfItsNeighbours_data() {
            return [
                { tag: "scale 1", scale: 1.0 },
                { tag: "scale 1.25", scale: 1.25 },
                { tag: "scale 1.5", scale: 1.5 },
                { tag: "scale 2", scale: 2.0 }
            ]
        }

        // Every text of the indicator, in both languages, on one line beside the dot, inside
        // the window and clear of the controller picture, the pad tabs and the pad panel.
        function test_connectionLabelOnOneLineClearOfItsNeighbours(data) {
            var window = createWatchedScene()
            logicSpy.rate = data.scale
            logicSpy.screenChanged()
            logicSpy.rate = 1.0
            var content = window.contentItem
            function rect(name) {
                var item = find(window, name)
                return item.mapToItem(content, 0, 0, item.width, item.height)
            }
            function overlap(a, b) {
                return a.x < b.x + b.width && b.x < a.x + a.width
                        && a.y < b.y + b.height && b.y < a.y + a.height
            }
            var label = find(window, "connectLabel")
            var dot = rect("connectDot")
            var texts = ["No device found", "Device connected", "未发现设备", "设备已连接"]
            for (var i = 0; i < texts.length; ++i) {
                label.text = texts[i]
                compare(label.lineCount, 1, texts[i])
                verify(label.implicitWidth <= label.width,
                       texts[i] + ": " + label.implicitWidth + " > " + label.width)
                var box = rect("connectLabel")
                verify(box.x >= 0 && box.x + box.width <= window.width,
                       texts[i] + " outside the window")
                verify(!overlap(box, rect("logImage")), texts[i] + " on the picture")
                verify(!overlap(box, rect("padTabs")), texts[i] + " on the pad tabs")
                verify(!overlap(box, rect("padPanel")), texts[i] + " on the pad panel")
                fuzzyCompare(box.y + box.height / 2, dot.y + dot.height / 2, 1)
            }
        }

        function test_knobBankMovesFaderViewOnly() {
            var window = createRealScene()
            var knobTabs = find(window, "knobTabs")
            mouseClick(knobTabs.itemAt(2))
            compare(knobTabs.currentIndex, 2)
            compare(find(window, "knobView").currentIndex, 2)
            compare(find(window, "faderView").currentIndex, 2)
            compare(find(window, "padView").currentIndex, 0)
            compare(find(window, "padTabs").currentIndex, 0)
            var padTabs = find(window, "padTabs")
            mouseClick(padTabs.itemAt(3))
            compare(find(window, "padView").currentIndex, 3)
            compare(find(window, "knobView").currentIndex, 2)
        }

        function test_fileMenuActions_data() {
            return [
                { tag: "Open", action: "actionOpen", logic: ["openFile"], data: [] },
                { tag: "Save", action: "actionSave", logic: ["save"], data: [] },
                { tag: "Save As", action: "actionSaveAs", logic: ["saveAs"], data: [] },
                { tag: "Send", action: "actionSend", logic: ["sendData"], data: [] },
                { tag: "Get", action: "actionGet", logic: ["getData"], data: [] },
                { tag: "Restore", action: "actionRestore", logic: [], data: ["initDefaultData"] },
                { tag: "User guide", action: "actionUserGuide", logic: ["openLink UserGuide"],
                  data: [] }
            ]
        }

        function test_fileMenuActions(data) {
            var window = createWatchedScene()
            findAction(window, data.action).trigger()
            compare(logicSpy.calls, data.logic)
            compare(dataSpy.calls, data.data)
        }

        // With the real objects and no controller attached, sending and getting fail visibly.
        function test_fileMenuReachesTheRealObjects() {
            var window = createRealScene()
            var hint = find(window, "hintState")
            hintSpy.clear()
            findAction(window, "actionSend").trigger()
            compare(hintSpy.count, 1)
            compare(hintSpy.signalArguments[0][0], true)
            compare(hint.text, hintSpy.signalArguments[0][1] ? "Succeeded in sending data"
                                                              : "Failed to send data")
            findAction(window, "actionGet").trigger()
            compare(hintSpy.count, 2)
            compare(hintSpy.signalArguments[1][0], false)
            compare(hint.state, "pop")
            updateSpy.clear()
            findAction(window, "actionRestore").trigger()
            compare(updateSpy.count, 1)
        }

        function test_quitClosesWindow() {
            var window = createWatchedScene()
            tryCompare(window, "visible", true)
            findAction(window, "actionQuit").trigger()
            tryCompare(window, "visible", false)
        }

        function test_languageEntriesCallBoth_data() {
            return [
                { tag: "English while English", action: "actionEnglish", language: "English" },
                { tag: "Chinese", action: "actionChinese", language: "简体中文" }
            ]
        }

        function test_languageEntriesCallBoth(data) {
            var window = createWatchedScene()
            tranSpy.calls = []
            findAction(window, data.action).trigger()
            compare(tranSpy.calls, ["reTrans " + data.language, "setLanguage " + data.language])
        }

        function test_feedbackFollowsLanguage() {
            var window = createWatchedScene()
            tranSpy.currentLanguage = "English"
            findAction(window, "actionFeedback").trigger()
            tranSpy.currentLanguage = "简体中文"
            findAction(window, "actionFeedback").trigger()
            compare(logicSpy.calls, ["openLink FeedbackEnglish", "openLink FeedbackChinese"])
            tranSpy.currentLanguage = "English"
        }

        function test_startAppliesLanguage() {
            tranSpy.currentLanguage = "简体中文"
            var window = createWatchedScene()
            compare(tranSpy.calls, ["reTrans 简体中文"])
            tranSpy.currentLanguage = "English"
        }

        function test_aboutReadsDeviceThenShowsHelp() {
            var window = createWatchedScene()
            var helpDialog = findChild(window, "helpDialog")
            verify(helpDialog !== null)
            findAction(window, "actionAbout").trigger()
            // Asked without loading: the image keeps unsent edits.
            compare(logicSpy.calls, ["probeConfiguration", "getVerData", "probeConfiguration"])
            compare(helpDialog.visible, false)
            tryCompare(helpDialog, "opened", true, 1000)
            compare(logicSpy.calls, ["probeConfiguration", "getVerData", "probeConfiguration",
                                     "probeConfiguration", "getVerData", "probeConfiguration"])
            tranSpy.currentLanguage = "简体中文"
            compare(helpDialog.helpStae.state, "chineseHelp")
            tranSpy.currentLanguage = "English"
            compare(helpDialog.helpStae.state, "englishHelp")
            helpDialog.close()
        }

        function test_functionEntrySwapsPages() {
            var window = createWatchedScene()
            var mainPage = findChild(window.contentItem, "mainPage")
            tryCompare(window, "visible", true)
            // The page is built when first chosen.
            compare(findChild(window.contentItem, "functionPage"), null)
            findAction(window, "actionFunction").trigger()
            var funcPage = findChild(window.contentItem, "functionPage")
            verify(funcPage !== null)
            compare(funcPage.isVisable, true)
            compare(funcPage.visible, true)
            compare(mainPage.isVisable, false)
            compare(mainPage.visible, false)
            compare(findChild(window.contentItem, "logImage").visible, false)
            mouseClick(findChild(funcPage, "backButton"))
            compare(funcPage.visible, false)
            compare(mainPage.visible, true)
            compare(findChild(window.contentItem, "logImage").visible, true)
        }

        function test_draggingTitleBarReportsPosition() {
            var window = createWatchedScene()
            tryCompare(window, "visible", true)
            var area = findChild(window.contentItem, "dragArea")
            var startX = window.x
            var startY = window.y
            mousePress(area, 200, 10)
            mouseRelease(area, 200, 10)
            compare(logicSpy.calls, [])
            mousePress(area, 200, 10)
            mouseMove(area, 201, 10, -1, Qt.LeftButton)
            mouseRelease(area, 201, 10)
            compare(logicSpy.calls, ["updateProgra " + (startX + 1) + "," + startY])
        }

        function test_screenChangeRescales() {
            var window = createWatchedScene()
            logicSpy.rate = 1.5
            logicSpy.screenChanged()
            var page = findChild(window.contentItem, "mainPage")
            compare(page.width, 1500 * 1.5)
            compare(page.x, 15)
            compare(window.width, 1520 * 1.5)
            // Items placed from the page's right edge move with the scale too.
            var pads = findChild(window.contentItem, "padPanel")
            compare(pads.x, (1500 - 3 - 548) * 1.5)
            compare(pads.y, 63 * 1.5)
            compare(findChild(window.contentItem, "connectState").x, 1160 * 1.5)
            compare(findChild(window.contentItem, "closeButton").x, (1518 - 20 - 24) * 1.5)
            compare(findChild(window.contentItem, "connectLabel").font.pixelSize, 12 * 1.5)
            logicSpy.rate = 1.0
        }
    }
}
