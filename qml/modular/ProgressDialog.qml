import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BaseControl"
import ".."

// Follows a firmware update for the user: waiting for the server (busy indicator), then the
// notice that the firmware is current or the offer with its confirmation button, then the
// transfer (fill gauge), then the result. A failed check, download or update ends in its
// failure text with the reason under it. Closing the dialog cancels a running check or
// download (an update that has begun runs on: the controller is half written then).
Dialog {
    id: dialog

    readonly property int dWidth: 358
    readonly property int dHeight: 216
    // Kept for the root's sake; its states change nothing here.
    property alias helpStae: languageState

    modal: true
    padding: 0
    leftPadding: 0
    topPadding: 0
    width: dWidth
    height: dHeight

    function show() {
        x = (parent.width - width) / 2
        y = (parent.height - height) / 2
        busyIndicator.visible = true
        scrollView.visible = false
        textHint.visible = false
        progressBarDownload.visible = false
        textNewest.visible = false
        btnSure.visible = false
        open()
    }

    function showResult(text) {
        textNewest.text = text
        textNewest.visible = true
    }

    function showOffer(name, ver, infoList) {
        console.log("---------", name, ver, infoList)
        textNewest.visible = false
        scrollView.visible = true
        textHint.visible = true
        btnSure.visible = true
        textArea.clear()
        textArea.append(qsTr("固件名称:") + name)
        textArea.append(qsTr("版本号:") + ver)
        textArea.append(infoList)
    }

    function confirm() {
        textNewest.visible = false
        scrollView.visible = false
        textHint.visible = false
        btnSure.visible = false
        progressBarDownload.visible = true
        Ftp.downloadFir()
    }

    function endTransfer(text) {
        progressBarDownload.visible = false
        progressBarDownload.value = 0
        showResult(text)
    }

    function applyScalingRate() {
        var rate = MainLogic.getScalingRate()
        contentScaler.verticalRatio = rate
        contentScaler.horizontalRatio = rate
        width = dWidth * rate
        height = dHeight * rate
    }

    AutoResize {
        id: contentScaler
        target: dialog.contentItem
    }

    onClosed: Ftp.cancel()

    Component.onCompleted: {
        contentScaler.begin()
        applyScalingRate()
    }

    Connections {
        target: Ftp
        function onShowDialog() {
            if (!dialog.opened)
                dialog.show()
        }
        function onInfo(name, ver, infoList) {
            busyIndicator.visible = false
            // An empty name says that nothing newer is offered.
            if (name === "")
                dialog.showResult(qsTr("当前已是最新版本，无需升级!"))
            else
                dialog.showOffer(name, ver, infoList)
        }
        function onCheckFailed(reason) {
            busyIndicator.visible = false
            dialog.showResult(reason)
        }
        function onDownloadFailed(reason) {
            dialog.endTransfer(qsTr("固件升级失败！") + "\n" + reason)
        }
    }

    Connections {
        target: FirmwareUpdate
        function onTransmitProgress(value) { progressBarDownload.value = value / 100 }
        function onTransStatus(isSuccess) {
            if (isSuccess) {
                dialog.endTransfer(qsTr("固件升级成功！"))
                return
            }
            var reason = FirmwareUpdate.failureReason()
            dialog.endTransfer(qsTr("固件升级失败！") + (reason === "" ? "" : "\n" + reason))
        }
    }

    Connections {
        target: MainLogic
        ignoreUnknownSignals: true
        function onScreenChanged() { dialog.applyScalingRate() }
    }

    Item {
        id: languageState
        states: [
            State { name: "chineseHelp" },
            State { name: "englishHelp" }
        ]
    }

    background: Rectangle {
        width: dialog.width
        height: dialog.height
        border.width: 1
        color: "#f0f0f0"
        radius: CusConfig.radiuSize2
    }

    CusButton_Image {
        objectName: "closeButton"
        x: 328
        y: 3
        btnImgNormal: "qrc:/img/icon_close_default.png"
        btnImgPressed: "qrc:/img/icon_close_click.png"
        btnImgHovered: "qrc:/img/icon_close_click.png"
        Accessible.name: qsTr("Close")
        onClicked: dialog.close()
    }

    BasicText {
        id: textHint
        objectName: "textHint"
        x: 31
        y: 19
        width: 290
        height: 30
        wrapMode: Text.WordWrap
        // Two lines of the English text do not fit the 30 pixels above the notes at full size.
        fontSizeMode: Text.Fit
        minimumPixelSize: 9
        color: "#333333"
        text: qsTr("检测到新的固件版本，请确认是否升级")
        // Read out when it appears, as the result text below.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ScrollView {
        id: scrollView
        objectName: "scrollView"
        x: 31
        y: 48
        width: 296
        height: 125
        clip: true
        background: Rectangle {
            color: "#FFFFFF"
            border.width: 0
        }

        TextArea {
            id: textArea
            objectName: "textArea"
            readOnly: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            font.family: CusConfig.fontFamily
            font.pixelSize: 12
            color: "#333333"
            background: null
        }
    }

    BasicText {
        id: textNewest
        objectName: "textNewest"
        x: (dWidth - width) / 2
        y: (dHeight - height) / 2
        width: 290
        height: 60
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: "#333333"
        visible: false
        text: qsTr("当前已是最新版本，无需升级")
        // The outcome of a check or an update: read out when it appears or changes.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    CusButton {
        id: btnSure
        objectName: "btnSure"
        x: 143
        y: 180
        width: 102
        height: 30
        visible: false
        text: qsTr("固件升级")
        Accessible.name: text
        onClicked: dialog.confirm()
    }

    BusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        x: 149
        y: 78
        running: visible
    }

    CusProgress {
        id: progressBarDownload
        objectName: "progressBarDownload"
        x: (dWidth - width) / 2
        y: (dHeight - height) / 2
        visible: false
    }
}
