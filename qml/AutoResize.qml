import QtQuick 2.15

// Scales the geometry and fonts of every item below `target` by a horizontal and a vertical
// ratio. begin() records each item's design geometry once; resize() applies the ratios to
// the records. A change of the horizontal ratio resizes, so set the vertical ratio first.
// Items created after begin() (pop-ups, list entries) scale themselves, except subtrees
// handed to include(), which are recorded and scaled as if they had been there at begin().
QtObject {
    id: scaler
    property Item target
    property real horizontalRatio: 1.0
    property real verticalRatio: 1.0
    property real fontRatio: 1.0
    property bool begun: false
    property var records: []

    signal resized()

    onHorizontalRatioChanged: resize()

    function fontPixelSize(item) {
        if (item.font === undefined || item.font === null)
            return 0
        return item.font.pixelSize > 0 ? item.font.pixelSize : 0
    }

    function recordOf(item) {
        return {
            item: item,
            x: item.x,
            y: item.y,
            width: item.width,
            height: item.height,
            pixelSize: fontPixelSize(item)
        }
    }

    // Records every item below `item`, parents before their children.
    function recordChildren(item, list) {
        var children = item.children
        for (var i = 0; i < children.length; ++i) {
            list.push(recordOf(children[i]))
            recordChildren(children[i], list)
        }
    }

    function apply(r) {
        if (!r.item)
            return
        r.item.width = r.width * horizontalRatio
        r.item.height = r.height * verticalRatio
        r.item.x = r.x * horizontalRatio
        r.item.y = r.y * verticalRatio
        if (r.pixelSize > 0)
            r.item.font.pixelSize = r.pixelSize * fontRatio
    }

    function begin() {
        var list = []
        if (target)
            recordChildren(target, list)
        records = list
        begun = true
    }

    function resize() {
        if (!begun)
            return
        fontRatio = Math.min(horizontalRatio, verticalRatio)
        for (var i = 0; i < records.length; ++i)
            apply(records[i])
        resized()
    }

    // Takes `item` and everything below it into the records and scales them now. Before
    // begin() there is nothing to do: begin() records them with the rest.
    function include(item) {
        if (!begun || !item)
            return
        var list = [recordOf(item)]
        recordChildren(item, list)
        for (var i = 0; i < list.length; ++i)
            apply(list[i])
        records = records.concat(list)
    }
}
