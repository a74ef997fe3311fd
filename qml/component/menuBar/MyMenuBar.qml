import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import QtQuick.Window 2.15
import "../../BaseControl"

// Title bar (drag area, minimise, close) and the menu bar. The File and Language entries talk
// to the context objects directly; the Function and About entries concern the whole window
// and are signalled to it.
Item {
    id: bar
    signal functionChosen()
    signal aboutChosen()

    width: 1520
    height: 60

    function chooseLanguage(language) {
        Tran.reTrans(language)
        Tran.setLanguage(language)
    }

    Rectangle {
        id: titleBar
        x: 1
        y: 1
        width: bar.width - 2
        height: 36
        radius: CusConfig.radiuSize1
        color: "#F0F0F0"

        // Squares the lower corners, so that only the top corners are round.
        Rectangle {
            x: 0
            y: 18
            width: parent.width
            height: 18
            color: "#F0F0F0"
        }
        CusImage {
            x: 16
            y: 7
            width: 22
            height: 22
            source: "qrc:/img/logo.png"
        }
        Text {
            objectName: "titleText"
            x: 50
            y: 11
            // The dot marks changes not yet saved, opened, sent or read.
            text: qsTr("Kalvor Quintrel M70 Editor") + (MainLogic.history.modified ? " \u2022" : "")
            color: CusConfig.colorTitleText
            font.family: CusConfig.fontFamily
            font.pixelSize: CusConfig.fontSizeLevel2
        }

        MouseArea {
            id: dragArea
            objectName: "dragArea"
            property point pressPoint

            x: 0
            y: 0
            width: titleBar.width - 100
            height: titleBar.height
            onPressed: {
                pressPoint = Qt.point(mouse.x, mouse.y)
                cursorShape = Qt.SizeAllCursor
            }
            onPositionChanged: {
                var dx = mouse.x - pressPoint.x
                var dy = mouse.y - pressPoint.y
                if (!pressed || (dx === 0 && dy === 0))
                    return
                var window = bar.Window.window
                window.x += dx
                window.y += dy
                MainLogic.updateProgra(window.x, window.y)
            }
            onReleased: cursorShape = Qt.ArrowCursor
        }

        CusButton_Image {
            objectName: "minimizeButton"
            // Right edge 69 from the bar's; plain numbers, so that scaling moves it too.
            x: titleBar.width - 69 - width
            y: (titleBar.height - height) / 2
            btnImgNormal: "qrc:/img/icon_minimize_default.png"
            btnImgHovered: "qrc:/img/icon_minimize_click.png"
            btnImgPressed: "qrc:/img/icon_minimize_click.png"
            Accessible.name: qsTr("Minimize")
            onClicked: bar.Window.window.showMinimized()
        }
        CusButton_Image {
            objectName: "closeButton"
            x: titleBar.width - 20 - width
            y: (titleBar.height - height) / 2
            btnImgNormal: "qrc:/img/icon_close_default.png"
            btnImgHovered: "qrc:/img/icon_close_click.png"
            btnImgPressed: "qrc:/img/icon_close_click.png"
            Accessible.name: qsTr("Close")
            onClicked: bar.Window.window.close()
        }
    }

    // Key sequences of the platform; their texts are shown beside the menu entries.
    Shortcut { id: openKey; sequence: StandardKey.Open; onActivated: actionOpen.trigger() }
    Shortcut { id: saveKey; sequence: StandardKey.Save; onActivated: actionSave.trigger() }
    Shortcut { id: saveAsKey; sequence: StandardKey.SaveAs; onActivated: actionSaveAs.trigger() }
    Shortcut { id: quitKey; sequence: "Ctrl+Q"; onActivated: actionQuit.trigger() }
    Shortcut { sequence: "Ctrl+H"; onActivated: actionUserGuide.trigger() }
    Shortcut { id: undoKey; sequence: "Ctrl+Z"; onActivated: actionUndo.trigger() }
    Shortcut { id: redoKey; sequence: "Ctrl+Shift+Z"; onActivated: actionRedo.trigger() }
    Shortcut { sequence: "Ctrl+Y"; onActivated: actionRedo.trigger() }
    // The menu bar from the keyboard, as in desktop programs: F10 opens the first menu; the
    // menus' own keys then move (Up, Down), choose (Return, Space) and leave (Escape).
    Shortcut {
        objectName: "menuBarKey"
        sequence: "F10"
        onActivated: bar.openMenu(0)
    }
    // Left and Right go to the neighbouring menu while one is open from the bar.
    Shortcut {
        sequence: "Left"
        enabled: bar.openMenuIndex() >= 0
        onActivated: bar.openMenu(bar.openMenuIndex() - 1)
    }
    Shortcut {
        sequence: "Right"
        enabled: bar.openMenuIndex() >= 0
        onActivated: bar.openMenu(bar.openMenuIndex() + 1)
    }

    // Index of the bar's menu that is open, -1 when none is.
    function openMenuIndex() {
        for (var i = 0; i < menuBar.count; ++i) {
            var menu = menuBar.menuAt(i)
            if (menu && menu.visible)
                return i
        }
        return -1
    }

    // Opens the bar's menu `index` (wrapping round), as a click on its title does.
    function openMenu(index) {
        var count = menuBar.count
        var entry = menuBar.itemAt(((index % count) + count) % count)
        if (entry && !entry.menu.visible)
            entry.triggered()
    }

    MenuBar {
        id: menuBar
        objectName: "menuBar"
        x: 1
        y: 36
        width: bar.width - 2
        height: 24
        padding: 0
        spacing: 0
        delegate: MenuBarEntry {}
        background: Rectangle { color: CusConfig.colorMenbar }

        MenuPanel {
            objectName: "fileMenu"
            title: qsTr("File")
            panelColor: "#D9D9D9"

            Action {
                id: actionOpen
                objectName: "actionOpen"
                property string keyText: openKey.nativeText
                text: qsTr("Open")
                onTriggered: MainLogic.openFile()
            }
            // The presets last opened or saved (MainLogic keeps them), newest first.
            Menu {
                id: recentMenu
                objectName: "recentMenu"
                title: qsTr("Recent Presets")
                enabled: MainLogic.recentPresets.length > 0

                Instantiator {
                    model: MainLogic.recentPresets
                    delegate: MenuItem {
                        objectName: "recentPreset" + index
                        text: modelData
                        onTriggered: MainLogic.openPath(modelData)
                    }
                    onObjectAdded: recentMenu.insertItem(index, object)
                    onObjectRemoved: recentMenu.removeItem(object)
                }
            }
            Action {
                id: actionSave
                objectName: "actionSave"
                property string keyText: saveKey.nativeText
                text: qsTr("Save")
                onTriggered: MainLogic.save()
            }
            Action {
                id: actionSaveAs
                objectName: "actionSaveAs"
                property string keyText: saveAsKey.nativeText
                text: qsTr("Save As")
                onTriggered: MainLogic.saveAs()
            }
            Action {
                objectName: "actionSend"
                text: qsTr("Send To Hardware")
                onTriggered: MainLogic.sendData()
            }
            Action {
                objectName: "actionGet"
                text: qsTr("Get From Hardware")
                onTriggered: MainLogic.getData()
            }
            Action {
                objectName: "actionRestore"
                text: qsTr("Restore The Default")
                onTriggered: DataMgt.initDefaultData()
            }
            Action {
                id: actionQuit
                objectName: "actionQuit"
                property string keyText: quitKey.nativeText
                text: qsTr("Quit")
                onTriggered: bar.Window.window.close()
            }
        }

        MenuPanel {
            objectName: "functionMenu"
            title: qsTr("Function")
            panelColor: "#F0F0F0"

            Action {
                objectName: "actionFunction"
                text: qsTr("Function")
                onTriggered: bar.functionChosen()
            }
            Action {
                id: actionUndo
                objectName: "actionUndo"
                property string keyText: undoKey.nativeText
                text: qsTr("Undo")
                enabled: MainLogic.history.canUndo
                onTriggered: MainLogic.undo()
            }
            Action {
                id: actionRedo
                objectName: "actionRedo"
                property string keyText: redoKey.nativeText
                text: qsTr("Redo")
                enabled: MainLogic.history.canRedo
                onTriggered: MainLogic.redo()
            }
        }

        MenuPanel {
            objectName: "helpMenu"
            title: qsTr("Help")
            panelColor: "#F0F0F0"

            Action {
                id: actionUserGuide
                objectName: "actionUserGuide"
                text: qsTr("Open Userguide   Ctrl+H")
                onTriggered: MainLogic.openLink("UserGuide")
            }
            Action {
                objectName: "actionAbout"
                text: qsTr("About")
                onTriggered: bar.aboutChosen()
            }
            Action {
                objectName: "actionFeedback"
                text: qsTr("Feedback")
                onTriggered: MainLogic.openLink(Tran.currentLanguage === "English"
                                                ? "FeedbackEnglish" : "FeedbackChinese")
            }
            // Keeps the toolkit's own look. Each language is named in its own tongue, whatever
            // the current one: the Chinese translation keeps "English" as it stands.
            LazyMenu {
                objectName: "languageMenu"
                title: qsTr("Language")

                Action {
                    objectName: "actionChinese"
                    text: "简体中文"
                    onTriggered: bar.chooseLanguage("简体中文")
                }
                Action {
                    objectName: "actionEnglish"
                    text: qsTr("English")
                    onTriggered: bar.chooseLanguage("English")
                }
            }
        }
    }
}
