import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BaseControl"
import "../component/BQM"
import "../component/TabStops.js" as TabStops

// The eight knobs of one bank, in two rows of four. Cells are placed by plain numbers rather
// than by a positioner, so that the scene's scaling scales the gaps between them too.
Item {
    id: page
    property int pageNum: 0
    readonly property bool inView: SwipeView.view ? SwipeView.isCurrentItem : true
    property var tabStops: []

    readonly property int cellWidth: 154
    readonly property int cellHeight: 52 - 1 + 105

    // The swipe view's size, given here: the scaling records every item's size before the
    // view has laid its pages out, and a page recorded at 0 by 0 would keep that size, so
    // that the view stacked all four banks at one place with the last on top.
    width: 628
    height: 329

    onInViewChanged: TabStops.setReachable(tabStops, inView)
    Component.onCompleted: {
        tabStops = TabStops.collect(page)
        TabStops.setReachable(tabStops, inView)
    }

    Repeater {
        model: 8
        Item {
            x: (index % 4) * (page.cellWidth + 4)
            y: 12 + Math.floor(index / 4) * (page.cellHeight + 9)
            width: page.cellWidth
            height: page.cellHeight

            CusImage {
                x: (page.cellWidth - 52) / 2
                source: "qrc:/img/knob_switch@2x.png"

                Text {
                    anchors.centerIn: parent
                    text: qsTr("K") + (index + 1)
                    color: "#FFFFFF"
                    font.family: CusConfig.fontFamily
                    font.pixelSize: 16
                }
            }
            BQM {
                objectName: "knob" + (index + 1)
                y: 52 - 1
                modelIndex: 8 * page.pageNum + index
                isKnob: true
                subject: qsTr("Knob %1").arg(index + 1)
            }
        }
    }
}
