import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BaseControl"
import "../component"

// The main editing page: knobs, parameters, faders and pads, each bank chosen by tabs.
// The knob tab bar chooses the bank of both the knob and the fader view; the pad bank is
// chosen on its own.
Item {
    id: page
    property bool isVisable: true
    property alias knobBank: knobTabs.currentIndex
    property alias padBank: padTabs.currentIndex
    // Bank A's pages are built with the scene, the other banks' right after the first frame,
    // one page at a time (buildHiddenBanks()), so that the window shows sooner. A page built
    // then reads the model's values when it is completed, and is handed out by
    // laterPageCreated to be scaled as the scene's start scaled the others.
    property bool hiddenBanksRequested: false
    readonly property bool allBanksBuilt: knobBanks.count === 4 && faderBanks.count === 4
                                          && padBanks.count === 4

    signal laterPageCreated(Item page)

    width: 1500
    height: 660
    visible: isVisable

    Rectangle {
        id: knobPanel
        objectName: "knobPanel"
        x: 0
        y: 32
        width: 638
        height: 439
        color: "#E5E5E5"
        border.color: "#E5E5E5"
        radius: CusConfig.radiuSize1

        SwipeView {
            id: knobView
            objectName: "knobView"
            x: 6
            y: 5
            width: 628
            height: 329
            clip: true
            currentIndex: knobTabs.currentIndex

            Repeater {
                model: knobBanks
                onItemAdded: page.laterPageCreated(item)
                BQMPage {
                    objectName: "knobPage" + index
                    pageNum: index
                }
            }
        }
    }

    Rectangle {
        id: parameterPanel
        objectName: "parameterPanel"
        x: 643
        y: 32
        width: 303
        height: 339
        color: "#E5E5E5"
        border.color: "#E5E5E5"
        radius: CusConfig.radiuSize1

        // The note-repeat and sequencer pane at (2, 0).
        Item {
            id: parameterSlot
            objectName: "parameterSlot"
            x: 2
            y: 0
            width: 299
            height: 158

            ParameterSettingPage {
                objectName: "parameterPane"
            }
        }
        // The transport buttons.
        Item {
            id: transportSlot
            objectName: "transportSlot"
            x: 27
            y: 158
            width: 258
            height: 100

            WalkingBeltPage {
                objectName: "transportPage"
            }
        }
    }

    Rectangle {
        id: faderPanel
        objectName: "faderPanel"
        x: 0
        y: 376
        width: 946
        height: 320
        color: "#E5E5E5"
        border.color: "#E5E5E5"
        radius: CusConfig.radiuSize1

        SwipeView {
            id: faderView
            objectName: "faderView"
            x: 5
            y: 15
            width: 948
            height: 320
            clip: true
            interactive: false
            currentIndex: knobTabs.currentIndex

            Repeater {
                model: faderBanks
                onItemAdded: page.laterPageCreated(item)
                TrackPage {
                    objectName: "faderPage" + index
                    pageNum: index
                }
            }
        }
    }

    Rectangle {
        id: padPanel
        objectName: "padPanel"
        // The page's top-right corner less the margins (right 3, top 63), as plain numbers:
        // scaling rewrites positions, and anchor margins would stay unscaled.
        x: page.width - 3 - width
        y: 63
        width: 548
        height: 632
        color: "#E5E5E5"
        border.color: "#FFFFFF"
        radius: CusConfig.radiuSize1

        SwipeView {
            id: padView
            objectName: "padView"
            x: 9
            y: 10
            width: 535
            height: 632
            clip: true
            currentIndex: padTabs.currentIndex

            Repeater {
                model: padBanks
                onItemAdded: page.laterPageCreated(item)
                PadPage {
                    objectName: "padPage" + index
                    pageNum: index
                }
            }
        }
    }

    // The tab bars come after the panels so that they lie over the panels' top edges.
    BankTabBar {
        id: knobTabs
        objectName: "knobTabs"
        x: knobPanel.x + 27
        y: knobPanel.y - 18
        currentIndex: knobView.currentIndex
    }
    BankTabBar {
        id: padTabs
        objectName: "padTabs"
        x: padPanel.x + 27
        y: padPanel.y - 18
        currentIndex: padView.currentIndex
    }

    ConnectState {
        id: connectState
        objectName: "connectState"
        // Left of the controller picture (page x 1300 to 1408, y -3 to 61) and above the pad
        // bank tabs (y 45): right of the picture a one-line label would run into the window's
        // edge, and below it lies the pad panel.
        x: 1160
        y: 10
    }

    ListModel {
        id: knobBanks
        ListElement { bank: 0 }
    }
    ListModel {
        id: faderBanks
        ListElement { bank: 0 }
    }
    ListModel {
        id: padBanks
        ListElement { bank: 0 }
    }

    function buildHiddenBanks() {
        if (hiddenBanksRequested)
            return
        hiddenBanksRequested = true
        Qt.callLater(buildNextPage)
    }

    // Adds one page to the view whose banks are fewest, and comes back for the next one
    // after the events waiting meanwhile (input, frames) have been handled.
    function buildNextPage() {
        var banks = [knobBanks, faderBanks, padBanks]
        var fewest = banks[0]
        for (var i = 1; i < banks.length; ++i) {
            if (banks[i].count < fewest.count)
                fewest = banks[i]
        }
        if (fewest.count >= 4)
            return
        fewest.append({ bank: fewest.count })
        Qt.callLater(buildNextPage)
    }

    function setConnected(state) {
        connectState.state = state ? "connect" : ""
    }
}
