import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BaseControl"
import ".."

// About the program: its version, the controller's firmware version and serial number, the
// firmware update, and the maker's links (the Chinese row or the English support link, as
// the language state says).
Dialog {
    id: dialog

    readonly property int dWidth: 358
    readonly property int dHeight: 216
    property alias helpStae: linkState

    modal: true
    padding: 0
    leftPadding: 0
    topPadding: 0
    width: dWidth
    height: dHeight

    function show() {
        x = (parent.width - width) / 2
        y = (parent.height - height) / 2
        open()
    }

    // The dialog's contents exist before the scene is scaled, and AutoResize records only
    // what exists when it begins, so the dialog carries its own scaler.
    function applyScalingRate() {
        var rate = MainLogic.getScalingRate()
        contentScaler.verticalRatio = rate
        contentScaler.horizontalRatio = rate
        width = dWidth * rate
        height = dHeight * rate
    }

    // A Row lays its children out only when it is polished; its width is needed before that,
    // to centre it and for AutoResize to record it.
    function rowWidth(items, spacing) {
        var total = 0
        for (var i = 0; i < items.length; ++i)
            total += items[i].width
        return total + spacing * Math.max(0, items.length - 1)
    }

    // The system the program runs on, as its users name it.
    function platformName() {
        switch (Qt.platform.os) {
        case "linux": return "Linux"
        case "windows": return "Windows"
        case "osx": return "macOS"
        default: return Qt.platform.os
        }
    }

    function firmwareText(numbers) {
        return qsTr("Firmware:") + numbers.slice(0, 3).join(".")
    }

    AutoResize {
        id: contentScaler
        target: dialog.contentItem
    }

    Component.onCompleted: {
        contentScaler.begin()
        applyScalingRate()
    }

    Connections {
        target: MainLogic
        ignoreUnknownSignals: true
        function onS_snNum(snStr) { sn.text = "sn:" + snStr }
        function onFirmwareVersionChanged() {
            firmwareVer.text = dialog.firmwareText(DataMgt.getVerInfo())
        }
        function onScreenChanged() { dialog.applyScalingRate() }
    }

    Connections {
        target: DataMgt
        function onS_updateDate() { firmwareVer.text = dialog.firmwareText(DataMgt.getVerInfo()) }
    }

    Item {
        id: linkState
        objectName: "helpState"
        states: [
            State {
                name: "chineseHelp"
                PropertyChanges { target: row; visible: true }
                PropertyChanges { target: support; visible: false }
            },
            State {
                name: "englishHelp"
                PropertyChanges { target: row; visible: false }
                PropertyChanges { target: support; visible: true }
            }
        ]
    }

    background: Rectangle {
        width: dialog.width
        height: dialog.height
        border.width: 1
        color: "#f0f0f0"
        radius: CusConfig.radiuSize2
    }

    // Declared first, so every other item lies over it.
    BasicText {
        id: notice
        objectName: "noticeLine"
        width: dWidth
        y: 193
        height: 14
        horizontalAlignment: Text.AlignHCenter
        color: CusConfig.colorTextDisable
        fontSize: CusConfig.fontSizeLevel3
        text: qsTr("© 2026 Kalvor. All rights reserved.")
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

    CusImage {
        objectName: "helpLogo"
        x: 85
        y: 50
        source: "qrc:/img/helpLogo.png"
    }

    BasicText {
        objectName: "title"
        width: dWidth
        y: 98
        horizontalAlignment: Text.AlignHCenter
        color: CusConfig.colorTextDisable
        //: %1 is the operating system: Linux, Windows, macOS
        text: qsTr("Kalvor PC Control for %1").arg(dialog.platformName())
    }

    Row {
        id: versionRow
        objectName: "versionRow"
        y: 125
        spacing: 20
        width: dialog.rowWidth([softVersion, firmwareVer, sn], spacing)
        x: (dWidth - width) / 2

        BasicText {
            id: softVersion
            objectName: "softVersion"
            width: implicitWidth
            // Scaled, the font's whole-pixel size may run a little wider than the recorded
            // width; the version must still stay on one line.
            wrapMode: Text.NoWrap
            color: CusConfig.colorTextDisable
            text: MainLogic.getSoftVersion()
        }
        BasicText {
            id: firmwareVer
            objectName: "firmwareVer"
            width: 110
            color: CusConfig.colorTextDisable
            text: qsTr("Firmware:")
        }
        BasicText {
            id: sn
            objectName: "sn"
            width: 120
            color: CusConfig.colorTextDisable
            text: "sn:"
        }
    }

    CusButton {
        id: btnUpdate
        objectName: "btnUpdate"
        x: (dWidth - width) / 2
        y: 147
        width: 120
        height: 16
        backgroundColorNormal: "#CCCCCC"
        // White would vanish on the light face.
        textColor: CusConfig.colorTitleText
        text: qsTr("firmware updates")
        Accessible.name: text
        onClicked: Ftp.checkOnLineFirmware()
    }

    CusButtonText {
        id: support
        objectName: "support"
        x: 139
        y: 164
        visible: true
        text: qsTr("SUPPORT CENTER")
        Accessible.name: text
        onClicked: MainLogic.openLink("Support")
    }

    Row {
        id: row
        objectName: "row"
        y: 166
        spacing: 10
        visible: false
        width: dialog.rowWidth([website, separator1, wechat, separator2, service, separator3,
                                rednote, separator4, channel], spacing)
        x: (dWidth - width) / 2

        CusButtonText {
            id: website
            objectName: "websiteLink"
            text: qsTr("进入官网")
            Accessible.name: text
            onClicked: MainLogic.openLink("Website")
        }
        Rectangle { id: separator1; y: 8; width: 1; height: 8; color: CusConfig.colorTextDisable }
        CusButtonText {
            id: wechat
            objectName: "wechatLink"
            text: qsTr("微信公众号")
            imgSource: "qrc:/img/公众号.png"
            Accessible.name: text
        }
        Rectangle { id: separator2; y: 8; width: 1; height: 8; color: CusConfig.colorTextDisable }
        CusButtonText {
            id: service
            objectName: "serviceLink"
            text: qsTr("官方客服")
            imgSource: "qrc:/img/客服.png"
            Accessible.name: text
        }
        Rectangle { id: separator3; y: 8; width: 1; height: 8; color: CusConfig.colorTextDisable }
        CusButtonText {
            id: rednote
            objectName: "rednoteLink"
            text: qsTr("小红书")
            imgSource: "qrc:/img/小红书.png"
            Accessible.name: text
        }
        Rectangle { id: separator4; y: 8; width: 1; height: 8; color: CusConfig.colorTextDisable }
        CusButtonText {
            id: channel
            objectName: "channelLink"
            text: qsTr("哔哩哔哩")
            Accessible.name: text
            onClicked: MainLogic.openLink("Channel")
        }
    }
}
