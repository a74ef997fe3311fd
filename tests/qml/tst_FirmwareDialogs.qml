import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/modular"

// The help and progress dialogs on their own, driven through stand-ins for the context
// objects they listen to: every state of the progress dialog, the help dialog's values,
// links and language states, and both dialogs' scaling.
Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: logicStub
        property var calls: []
        property real rate: 1.0
        signal s_snNum(string snStr)
        signal screenChanged()
        function getSoftVersion() { return "1.0.0.2" }
        function getScalingRate() { return rate }
        function openLink(name) { calls.push("openLink " + name) }
    }

    QtObject {
        id: dataStub
        property var version: [0, 0, 0]
        signal s_updateDate()
        function getVerInfo() { return version }
    }

    QtObject {
        id: ftpStub
        property var calls: []
        signal showDialog()
        signal info(string name, string ver, string infoList)
        signal checkFailed(string reason)
        signal downloadFailed(string reason)
        function checkOnLineFirmware() { calls.push("checkOnLineFirmware") }
        function downloadFir() { calls.push("downloadFir") }
        function cancel() { calls.push("cancel") }
    }

    QtObject {
        id: updateStub
        signal transmitProgress(int value)
        signal transStatus(bool isSuccess)
        property string reason: ""
        function failureReason() { return reason }
    }

    Component {
        id: helpComponent
        HelpDialog {}
    }

    Component {
        id: progressComponent
        ProgressDialog {}
    }

    TestCase {
        id: testCase
        name: "FirmwareDialogs"
        when: windowShown

        property var created: []

        function init() {
            logicStub.calls = []
            logicStub.rate = 1.0
            ftpStub.calls = []
            dataStub.version = [0, 0, 0]
            updateStub.reason = ""
        }

        function cleanup() {
            for (var i = 0; i < created.length; ++i) {
                created[i].close()
                created[i].destroy()
            }
            created = []
            wait(0)
        }

        function make(component) {
            var dialog = TestRig.createInContext(component, root, {
                "MainLogic": logicStub, "DataMgt": dataStub, "Ftp": ftpStub,
                "FirmwareUpdate": updateStub
            })
            verify(dialog !== null)
            dialog.parent = root
            created.push(dialog)
            return dialog
        }

        function item(dialog, name) {
            var found = findChild(dialog.contentItem, name)
            verify(found !== null, "no " + name)
            return found
        }

        function shownItems(dialog) {
            var names = ["busyIndicator", "scrollView", "textHint", "progressBarDownload",
                         "textNewest", "btnSure"]
            var shown = []
            for (var i = 0; i < names.length; ++i) {
                if (item(dialog, names[i]).visible)
                    shown.push(names[i])
            }
            return shown
        }

        function progressText(source) { return qsTranslate("ProgressDialog", source) }

        function openProgress() {
            var dialog = make(progressComponent)
            ftpStub.showDialog()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function offer(dialog) {
            ftpStub.info("c.bin", "1.0.4", "Faster pads.\nBrighter LEDs.")
            compare(shownItems(dialog), ["scrollView", "textHint", "btnSure"])
        }

        function test_help_beforeAnyVersionShowsLabelsOnly() {
            var dialog = make(helpComponent)
            dialog.show()
            tryCompare(dialog, "opened", true)
            compare(item(dialog, "firmwareVer").text, qsTranslate("HelpDialog", "Firmware:"))
            compare(item(dialog, "sn").text, "sn:")
            compare(item(dialog, "softVersion").text, "1.0.0.2")
            compare(dialog.x, (root.width - dialog.width) / 2)
            compare(dialog.y, (root.height - dialog.height) / 2)
        }

        function test_help_namesThisSystemAndKeepsTheVersionOnOneLine_data() {
            return [
                { tag: "1", rate: 1 },
                { tag: "0.8", rate: 0.8 },
                { tag: "1.25", rate: 1.25 },
                { tag: "1.5", rate: 1.5 },
                { tag: "1.75", rate: 1.75 },
                { tag: "2", rate: 2 }
            ]
        }

        function test_help_namesThisSystemAndKeepsTheVersionOnOneLine(data) {
            logicStub.rate = data.rate
            var dialog = make(helpComponent)
            dialog.show()
            tryCompare(dialog, "opened", true)
            var title = item(dialog, "title")
            compare(title.text, qsTranslate("HelpDialog", "Kalvor PC Control for %1").arg("Linux"))
            compare(title.text, "Kalvor PC Control for Linux")
            var version = item(dialog, "softVersion")
            compare(version.text, "1.0.0.2")
            compare(version.lineCount, 1)
        }

        function test_help_showsVersionAndSerialNumber() {
            var dialog = make(helpComponent)
            dataStub.version = [1, 2, 3, 9]
            dataStub.s_updateDate()
            logicStub.s_snNum("KQ70-000042")
            compare(item(dialog, "firmwareVer").text,
                    qsTranslate("HelpDialog", "Firmware:") + "1.2.3")
            compare(item(dialog, "sn").text, "sn:KQ70-000042")
        }

        function test_help_languageStateSwitchesLinks_data() {
            return [
                { tag: "englishHelp", row: false, support: true },
                { tag: "chineseHelp", row: true, support: false }
            ]
        }

        function test_help_languageStateSwitchesLinks(data) {
            var dialog = make(helpComponent)
            dialog.show()
            tryCompare(dialog, "opened", true)
            dialog.helpStae.state = data.tag
            compare(item(dialog, "row").visible, data.row)
            compare(item(dialog, "support").visible, data.support)
        }

        function test_help_buttonsCallTheirOperations_data() {
            return [
                { tag: "firmware updates", button: "btnUpdate", state: "englishHelp",
                  ftp: ["checkOnLineFirmware"], links: [] },
                { tag: "SUPPORT CENTER", button: "support", state: "englishHelp",
                  ftp: [], links: ["openLink Support"] },
                { tag: "进入官网", button: "websiteLink", state: "chineseHelp",
                  ftp: [], links: ["openLink Website"] },
                { tag: "哔哩哔哩", button: "channelLink", state: "chineseHelp",
                  ftp: [], links: ["openLink Channel"] }
            ]
        }

        function test_help_buttonsCallTheirOperations(data) {
            var dialog = make(helpComponent)
            dialog.helpStae.state = data.state
            dialog.show()
            tryCompare(dialog, "opened", true)
            var button = item(dialog, data.button)
            verify(button.Accessible.name !== "")
            mouseClick(button)
            compare(ftpStub.calls, data.ftp)
            compare(logicStub.calls, data.links)
        }

        function test_help_contactLinksShowTheirPictureWhileHovered() {
            var dialog = make(helpComponent)
            dialog.helpStae.state = "chineseHelp"
            dialog.show()
            tryCompare(dialog, "opened", true)
            var link = item(dialog, "wechatLink")
            compare(link.imgSource, "qrc:/img/公众号.png")
            compare(item(dialog, "serviceLink").imgSource, "qrc:/img/客服.png")
            compare(item(dialog, "rednoteLink").imgSource, "qrc:/img/小红书.png")
            waitForRendering(link)
            mouseMove(link, link.width / 2, link.height / 2)
            tryCompare(link, "hovered", true)
        }

        function test_help_noticeLineIsWrittenByTheProject() {
            var dialog = make(helpComponent)
            var notice = item(dialog, "noticeLine")
            verify(notice.text.length > 0)
            compare(notice.y, 193)
        }

        function test_progress_showStartsWaiting() {
            var dialog = openProgress()
            compare(shownItems(dialog), ["busyIndicator"])
        }

        function test_progress_upToDateShowsTheNotice() {
            var dialog = openProgress()
            ftpStub.info("", "", "")
            compare(shownItems(dialog), ["textNewest"])
            compare(item(dialog, "textNewest").text, progressText("当前已是最新版本，无需升级!"))
        }

        // "null" is a file name like any other.
        function test_progress_offerOfAFileNamedNullIsAnOffer() {
            var dialog = openProgress()
            ftpStub.info("null", "1.0.4", "notes")
            compare(shownItems(dialog), ["scrollView", "textHint", "btnSure"])
        }

        function test_progress_closingCancelsTheRequest() {
            var dialog = openProgress()
            compare(ftpStub.calls, [])
            dialog.close()
            tryCompare(dialog, "visible", false)
            compare(ftpStub.calls, ["cancel"])
        }

        function test_progress_offerShowsNameVersionAndNotes() {
            var dialog = openProgress()
            offer(dialog)
            compare(item(dialog, "textArea").text,
                    progressText("固件名称:") + "c.bin\n" + progressText("版本号:") +
                    "1.0.4\nFaster pads.\nBrighter LEDs.")
            compare(item(dialog, "btnSure").text, progressText("固件升级"))
        }

        function test_progress_secondShowDialogWhileOpenChangesNothing() {
            var dialog = openProgress()
            offer(dialog)
            ftpStub.showDialog()
            compare(shownItems(dialog), ["scrollView", "textHint", "btnSure"])
        }

        function test_progress_confirmDownloadsWithAnEmptyGauge() {
            var dialog = openProgress()
            offer(dialog)
            mouseClick(item(dialog, "btnSure"))
            compare(ftpStub.calls, ["downloadFir"])
            compare(shownItems(dialog), ["progressBarDownload"])
            compare(item(dialog, "progressBarDownload").value, 0)
        }

        function test_progress_gaugeFollowsProgress_data() {
            return [
                { tag: "0", value: 0, fill: 0 },
                { tag: "50", value: 50, fill: 0.5 },
                { tag: "100", value: 100, fill: 1 }
            ]
        }

        function test_progress_gaugeFollowsProgress(data) {
            var dialog = openProgress()
            offer(dialog)
            mouseClick(item(dialog, "btnSure"))
            updateStub.transmitProgress(data.value)
            compare(item(dialog, "progressBarDownload").value, data.fill)
        }

        function test_progress_outcomeReplacesTheGauge_data() {
            return [
                { tag: "success", success: true, reason: "", text: "固件升级成功！", under: "" },
                { tag: "failure", success: false, reason: "", text: "固件升级失败！", under: "" },
                { tag: "failure with its reason", success: false,
                  reason: "The controller does not answer", text: "固件升级失败！",
                  under: "\nThe controller does not answer" }
            ]
        }

        function test_progress_outcomeReplacesTheGauge(data) {
            var dialog = openProgress()
            offer(dialog)
            mouseClick(item(dialog, "btnSure"))
            updateStub.transmitProgress(40)
            updateStub.reason = data.reason
            updateStub.transStatus(data.success)
            compare(shownItems(dialog), ["textNewest"])
            compare(item(dialog, "textNewest").text, progressText(data.text) + data.under)
            compare(item(dialog, "progressBarDownload").value, 0)
        }

        function test_progress_failedCheckReplacesTheBusyIndicator() {
            var dialog = openProgress()
            ftpStub.checkFailed("The firmware server cannot be reached")
            compare(shownItems(dialog), ["textNewest"])
            compare(item(dialog, "textNewest").text, "The firmware server cannot be reached")
        }

        function test_progress_failedDownloadReplacesTheEmptyGauge() {
            var dialog = openProgress()
            offer(dialog)
            mouseClick(item(dialog, "btnSure"))
            ftpStub.downloadFailed("The downloaded firmware is damaged")
            compare(shownItems(dialog), ["textNewest"])
            compare(item(dialog, "textNewest").text,
                    progressText("固件升级失败！") + "\nThe downloaded firmware is damaged")
        }

        function test_progress_nextShowResetsEveryItem() {
            var dialog = openProgress()
            ftpStub.info("", "", "")
            dialog.close()
            tryCompare(dialog, "visible", false)
            ftpStub.showDialog()
            tryCompare(dialog, "opened", true)
            compare(shownItems(dialog), ["busyIndicator"])
        }

        function test_dialogsScaleWithTheScene_data() {
            return [
                { tag: "help", component: helpComponent, child: "btnUpdate", width: 120 },
                { tag: "progress", component: progressComponent, child: "btnSure", width: 102 }
            ]
        }

        function test_dialogsScaleWithTheScene(data) {
            logicStub.rate = 1.5
            var dialog = make(data.component)
            compare(dialog.width, 358 * 1.5)
            compare(dialog.height, 216 * 1.5)
            compare(item(dialog, data.child).width, data.width * 1.5)
            logicStub.rate = 2
            logicStub.screenChanged()
            compare(dialog.width, 358 * 2)
            compare(item(dialog, data.child).width, data.width * 2)
        }
    }
}
