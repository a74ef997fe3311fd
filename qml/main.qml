import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "BaseControl"
import "component"
import "component/menuBar"
import "modular"

// The program's only visible window: frameless, with its own rounded background.
Window {
    id: view
    objectName: "mainWindow"

    readonly property int designWidth: 1520
    readonly property int designHeight: 780

    title: "kalvorDesk2widonw"
    width: designWidth
    height: designHeight
    // The maximum follows the scale factor, so a scaled scene is never cut off.
    maximumWidth: designWidth * Math.max(1, autoResize.horizontalRatio)
    maximumHeight: designHeight * Math.max(1, autoResize.verticalRatio)
    minimumWidth: designWidth / 4
    minimumHeight: designHeight / 4
    color: "#00000000"
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.MSWindowsFixedSizeDialogHint
    // Unsaved changes are asked about first; the answer closes the window or keeps it.
    onClosing: close.accepted = MainLogic.mayClose(view)

    function hintText(isSend, isSuccess) {
        if (isSend)
            return isSuccess ? qsTr("Succeeded in sending data") : qsTr("Failed to send data")
        return isSuccess ? qsTr("Getting data succeeded") : qsTr("Failed to get data")
    }

    function showHint(isSend, isSuccess) {
        hintState.text = hintText(isSend, isSuccess)
        hintState.state = "pop"
        hintTimer.restart()
    }

    function applyLanguageState(language) {
        if (helpDialog && helpDialog.helpStae)
            helpDialog.helpStae.state = language === "简体中文" ? "chineseHelp" : "englishHelp"
    }

    function applyStartLanguage() {
        var language = Tran.getLanguage()
        Tran.reTrans(language)
        applyLanguageState(language)
    }

    function scaleToScreen() {
        var factor = MainLogic.getScreenScaleFactor()
        autoResize.verticalRatio = factor
        autoResize.horizontalRatio = factor
        autoResize.begin()
        view.width = designWidth * autoResize.horizontalRatio
        view.height = designHeight * autoResize.verticalRatio
        autoResize.resize()
    }

    // The function page, once it has been built.
    readonly property Item funcPage: funcPageLoader.item

    function showFunctionPage(show) {
        if (show)
            funcPageLoader.active = true
        if (funcPage)
            funcPage.isVisable = show
        mainPage.isVisable = !show
        logImage.visible = !show
    }

    // Asks the controller for its settings and version twice, 100 ms apart, so the help
    // dialog shows its serial number and firmware version. The settings that come back are
    // not loaded: the image keeps the user's unsent edits.
    function showAbout() {
        MainLogic.probeConfiguration()
        aboutTimer.start()
        MainLogic.getVerData()
        MainLogic.probeConfiguration()
    }

    // The top-level parts carry the design geometry themselves: the window's content item
    // has no size yet when AutoResize records the design geometry at start.
    Rectangle {
        id: background
        objectName: "background"
        width: designWidth
        height: designHeight
        color: "#F0F0F0"
        radius: CusConfig.radiuSize1
        border.width: 1
        border.color: "#000000"

        CusImage {
            id: logImage
            objectName: "logImage"
            x: 1310
            y: 67
            source: "qrc:/img/controller.png"
        }
    }

    MainPage {
        id: mainPage
        objectName: "mainPage"
        x: 10
        y: 70
        onLaterPageCreated: autoResize.include(page)
    }

    // Place of the function page (FunctionPage fills the window) and the colour dialog.
    Item {
        id: funcPageSlot
        objectName: "funcPageSlot"
        width: designWidth
        height: designHeight

        // Built when first chosen, not with the scene: most starts never show it. It is
        // scaled as the scene's start scaled the rest.
        Loader {
            id: funcPageLoader
            active: false
            sourceComponent: Component {
                FunctionPage {
                    objectName: "functionPage"
                }
            }
            onLoaded: autoResize.include(item)
        }
    }

    ColorDialog {
        id: colordlg
        objectName: "colorDialog"
    }

    MyMenuBar {
        id: menuBar
        objectName: "myMenuBar"
        x: 0
        y: 0
        width: designWidth
        onFunctionChosen: view.showFunctionPage(true)
        onAboutChosen: view.showAbout()
    }

    HelpDialog {
        id: helpDialog
        objectName: "helpDialog"
    }

    ProgressDialog {
        id: progressDialog
        objectName: "progressDialog"
    }

    HintState {
        id: hintState
        objectName: "hintState"
        x: (designWidth - width) / 2
        y: 738
    }

    Timer {
        id: hintTimer
        objectName: "hintTimer"
        interval: 1500
        repeat: false
        onTriggered: hintState.state = ""
    }

    Timer {
        id: aboutTimer
        interval: 100
        repeat: false
        onTriggered: {
            MainLogic.probeConfiguration()
            MainLogic.getVerData()
            MainLogic.probeConfiguration()
            if (helpDialog)
                helpDialog.show()
        }
    }

    AutoResize {
        id: autoResize
        target: view.contentItem
    }

    Connections {
        target: MainLogic
        ignoreUnknownSignals: true
        function onShowHint(isSend, isSuccess) { view.showHint(isSend, isSuccess) }
        function onDevStateChanged(state) { mainPage.setConnected(state) }
        function onScreenChanged() {
            autoResize.verticalRatio = MainLogic.getScalingRate()
            autoResize.horizontalRatio = MainLogic.getScalingRate()
            view.width = designWidth * autoResize.horizontalRatio
            view.height = designHeight * autoResize.verticalRatio
        }
    }

    // The banks the start does not show are built once the first frame is under way.
    Connections {
        target: view
        enabled: !mainPage.hiddenBanksRequested
        function onAfterAnimating() { mainPage.buildHiddenBanks() }
    }

    Connections {
        target: Tran
        function onCurrentLanguageChanged() { view.applyLanguageState(Tran.currentLanguage) }
    }

    Component.onCompleted: {
        scaleToScreen()
        applyStartLanguage()
        // Shown only now, at its scaled size: a window manager places a window by the size it
        // is first shown at, and one that grows afterwards can reach past the screen's edge.
        visible = true
    }
}
