import QtQuick 2.15
import QtQuick.Controls 2.15
import NoteData 1.0
import "../BaseControl"
import "../component/TabStops.js" as TabStops

// The 16 pads of one bank, laid out as they lie on the controller: pad 1 at the bottom left,
// pad 16 at the top right. Cells are numbered 0 to 15 in reading order.
Item {
    id: page

    // The bank, 0 to 3 (A to D).
    property int pageNum: 0
    // Only the bank the swipe view shows takes Tab focus.
    readonly property bool inView: SwipeView.view ? SwipeView.isCurrentItem : true
    property var tabStops: []

    readonly property int cellWidth: 136
    readonly property int cellHeight: 147
    // Neighbouring cards overlap by 2 pixels; rows keep 8 pixels apart.
    readonly property int columnSpacing: -2
    readonly property int rowSpacing: 8

    width: 535
    height: 632

    // Row 0 is the top row, which holds pads 13 to 16.
    function padIndex(cell) {
        var row = Math.floor(cell / 4)
        var column = cell % 4
        return 16 * pageNum + 4 * (3 - row) + column
    }

    function load() {
        for (var cell = 0; cell < cells.count; ++cell)
            cells.itemAt(cell).editor.load()
    }

    onInViewChanged: TabStops.setReachable(tabStops, inView)
    Component.onCompleted: {
        tabStops = TabStops.collect(page)
        TabStops.setReachable(tabStops, inView)
    }

    NoteDataModel {
        id: noteNames
    }

    Connections {
        target: DataMgt
        function onS_updateDate() { page.load() }
    }

    // Cells are placed by plain numbers rather than by a positioner: the scene's scaling
    // rewrites geometry, and a positioner would lay the cells out again with its spacing
    // unscaled.
    Repeater {
        id: cells
        model: 16

        Item {
            id: cell
            property alias editor: padKey
            objectName: "padCell" + index
            x: (index % 4) * (page.cellWidth + page.columnSpacing)
            y: Math.floor(index / 4) * (page.cellHeight + page.rowSpacing)
            width: page.cellWidth
            height: page.cellHeight

            PadKey {
                id: padKey
                objectName: "padKey"
                keyIndex: page.padIndex(index)
                noteModel: noteNames
            }
            BasicText {
                objectName: "padLabel"
                x: 8
                y: padKey.height - 5
                height: 16
                enableColor: "#707070"
                text: qsTr("PAD") + (padKey.keyIndex - 16 * page.pageNum + 1)
                wrapMode: Text.NoWrap // one line in either language
            }
        }
    }
}
