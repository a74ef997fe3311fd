import QtQuick 2.15

// Scales the geometry and fonts of every item below `target` by a horizontal and a vertical
// ratio. begin() records each item's design geometry once; resize() applies the ratios to
// the records. A change of the horizontal ratio resizes, so set the vertical ratio first.
// Items created after begin() (pop-ups, list entries) scale themselves.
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

    function begin() {
        var list = []
        function visit(item) {
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var child = children[i]
                list.push({
                    item: child,
                    x: child.x,
                    y: child.y,
                    width: child.width,
                    height: child.height,
                    pixelSize: fontPixelSize(child)
                })
                visit(child)
            }
        }
        if (target)
            visit(target)
        records = list
        begun = true
    }

    function resize() {
        if (!begun)
            return
        fontRatio = Math.min(horizontalRatio, verticalRatio)
        for (var i = 0; i < records.length; ++i) {
            var r = records[i]
            if (!r.item)
                continue
            r.item.width = r.width * horizontalRatio
            r.item.height = r.height * verticalRatio
            r.item.x = r.x * horizontalRatio
            r.item.y = r.y * verticalRatio
            if (r.pixelSize > 0)
                r.item.font.pixelSize = r.pixelSize * fontRatio
        }
        resized()
    }
}
