.pragma library

// Every page of a bank sits in a swipe view beside the pages of the other banks, all of them
// present at once; Tab walks the whole item tree. A page out of view takes its fields out of
// the Tab order, so Tab never lands on a field the user cannot see.

// The items below `root` that Tab would visit, in tree (reading) order.
function collect(root) {
    var stops = []
    function visit(item) {
        var children = item.children
        for (var i = 0; i < children.length; ++i) {
            if (children[i].activeFocusOnTab)
                stops.push(children[i])
            visit(children[i])
        }
    }
    visit(root)
    return stops
}

function setReachable(stops, reachable) {
    for (var i = 0; i < stops.length; ++i)
        stops[i].activeFocusOnTab = reachable
}
