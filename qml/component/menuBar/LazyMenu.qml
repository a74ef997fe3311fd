import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu whose actions and sub-menus become menu entries the first time it opens: building
// every entry at start-up would hold back the window's first frame, and the shortcuts do
// not need the entries.
Menu {
    id: menu
    default property list<QtObject> entries
    property bool populated: false

    function populate() {
        if (populated)
            return
        populated = true
        for (var i = 0; i < entries.length; ++i) {
            var entry = entries[i]
            if (entry.title !== undefined)
                addMenu(entry)
            else
                addAction(entry)
        }
    }

    onAboutToShow: populate()
}
