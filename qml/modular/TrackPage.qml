import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BaseControl"
import "../component"
import "../component/BQM"
import "../component/TabStops.js" as TabStops

// The four faders of one bank, each on a card with its editor and its buttons M, S and R.
// Cards are placed by plain numbers so that the scene's scaling scales the gaps too.
Item {
    id: page
    property int pageNum: 0
    readonly property bool inView: SwipeView.view ? SwipeView.isCurrentItem : true
    property var tabStops: []

    // The swipe view's size, given here: the scaling records every item's size before the
    // view has laid its pages out, and a page recorded at 0 by 0 would keep that size, so
    // that the view stacked all four banks at one place with the last on top.
    width: 948
    height: 320

    onInViewChanged: TabStops.setReachable(tabStops, inView)
    Component.onCompleted: {
        tabStops = TabStops.collect(page)
        TabStops.setReachable(tabStops, inView)
    }

    Repeater {
        model: 4
        Rectangle {
            id: card
            readonly property int faderIndex: 4 * page.pageNum + index
            objectName: "faderCard" + (index + 1)
            x: index * (230 + 5)
            width: 230
            height: 300
            color: "#E5E5E5"
            border.color: "#FFFFFF"
            radius: CusConfig.radiuSize1

            BQM {
                objectName: "fader" + (index + 1)
                x: 70
                y: 10
                modelIndex: card.faderIndex
                isKnob: false
                subject: qsTr("Fader %1").arg(index + 1)
                typeBar.text2: qsTr("PC")
                typeBar.text3: qsTr("PITCH BEND")
                pitchBendPanel.showLsb: false
            }
            CusImage {
                x: 20
                y: 10
                source: "qrc:/img/clipper.png"

                BasicText {
                    x: 6
                    y: 36
                    enableColor: "#FFFFFF"
                    text: qsTr("F") + (index + 1)
                }
            }
            ClipperMSR {
                objectName: "buttons" + (index + 1)
                x: 5
                y: 120
                faderIndex: card.faderIndex
                subject: qsTr("Fader %1").arg(index + 1)
            }
        }
    }
}
