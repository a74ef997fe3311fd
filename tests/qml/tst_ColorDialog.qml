import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import "qrc:/qml/modular"

// The colour dialog on its own: what opening shows, how the wheel and the fields follow each
// other, a swatch that is not a pad, and the dialog's own scaling.
Item {
    id: root
    width: 800
    height: 600

    // A swatch of the function page: it takes the colour into its own fields.
    Rectangle {
        id: groupSwatch
        property string synced: ""
        width: 14
        height: 14
        color: "#fe0080"
        function syncColorValue(color) { synced = color }
    }

    ColorDialog {
        id: dialog
    }

    // Stands in for the main object where a test needs another scaling rate.
    QtObject {
        id: scaledLogic
        property real rate: 1.5
        function getScalingRate() { return rate }
        function rgbtoStr(r, g, b) { return MainLogic.rgbtoStr(r, g, b) }
    }

    Component {
        id: dialogComponent
        ColorDialog {}
    }

    TestCase {
        id: testCase
        name: "ColorDialog"
        when: windowShown

        function init() {
            DataMgt.initDefaultData()
            groupSwatch.synced = ""
            groupSwatch.color = "#fe0080"
        }

        function cleanup() {
            if (dialog.visible)
                dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function field(target, name) {
            var found = findChild(target.contentItem, name)
            verify(found !== null, "no " + name)
            return found
        }

        function typeInto(input, text) {
            input.textInput.forceActiveFocus()
            input.textInput.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        function openFor(index, swatch) {
            dialog.show(index, swatch, swatch.color)
            tryCompare(dialog, "opened", true)
            waitForRendering(field(dialog, "colorWheel"))
        }

        // Presses, drags and releases on the wheel at a point given on the 300 x 300 design
        // wheel: the dialog scales itself to the window's rate, which need not be 1 here.
        function onWheel(action, x, y) {
            var wheel = field(dialog, "colorWheel")
            var scale = wheel.width / 300
            if (action === "press")
                mousePress(wheel, x * scale, y * scale)
            else if (action === "drag")
                mouseMove(wheel, x * scale, y * scale, -1, Qt.LeftButton)
            else
                mouseRelease(wheel, x * scale, y * scale)
        }

        function clickWheel(x, y) {
            onWheel("press", x, y)
            onWheel("release", x, y)
        }

        function components() {
            return [field(dialog, "redField").textInput.text,
                    field(dialog, "greenField").textInput.text,
                    field(dialog, "blueField").textInput.text]
        }

        function markerShown() {
            var marker = field(dialog, "colorWheel").markerPoint
            return marker.x !== 0 || marker.y !== 0
        }

        function test_openingShowsTheSwatchColourWithoutMarker() {
            openFor(-1, groupSwatch)
            clickWheel(249, 149)
            verify(markerShown())
            dialog.close()
            tryCompare(dialog, "visible", false)
            openFor(-1, groupSwatch)
            compare(components(), ["254", "0", "128"])
            compare(dialog.currentColor, "#fe0080")
            compare(String(field(dialog, "preview").color), "#fe0080")
            verify(!markerShown(), "the last marker is still shown")
            compare(dialog.x, (root.width - dialog.width) / 2)
            compare(dialog.y, (root.height - dialog.height) / 2)
        }

        function test_wheelPickFillsFieldsAndPreview() {
            openFor(-1, groupSwatch)
            onWheel("press", 99, 62) // 120 degrees: green
            onWheel("drag", 49, 149) // dragged on to 180 degrees: cyan
            var values = components().map(function(text) { return parseInt(text, 10) })
            verify(values[0] <= 12 && values[1] >= 243 && values[2] >= 243, components())
            compare(MainLogic.rgbtoStr(values[0], values[1], values[2]), dialog.currentColor)
            compare(String(field(dialog, "preview").color), dialog.currentColor)
            onWheel("release", 49, 149)
        }

        function test_typedComponentsMakeTheColourAndClearTheMarker_data() {
            return [
                { tag: "red too big", name: "redField", typed: "300", shown: "255",
                  color: "#ff0080" },
                { tag: "green", name: "greenField", typed: "16", shown: "16", color: "#fe1080" },
                { tag: "blue cleared", name: "blueField", typed: "", shown: "0", color: "#fe0000" }
            ]
        }

        function test_typedComponentsMakeTheColourAndClearTheMarker(data) {
            openFor(-1, groupSwatch)
            clickWheel(249, 149)
            verify(markerShown())
            dialog.showComponents("#fe0080") // the fields as opened, the marker kept
            typeInto(field(dialog, data.name), data.typed)
            compare(field(dialog, data.name).textInput.text, data.shown)
            compare(dialog.currentColor, data.color)
            verify(!markerShown(), "typing left the marker")
        }

        function test_confirmHandsColourToSwatchThatIsNoPad() {
            var before = []
            for (var i = 0; i < 64; ++i)
                before.push(DataMgt.getPadInfo(i))
            openFor(-1, groupSwatch)
            typeInto(field(dialog, "greenField"), "200")
            mouseClick(field(dialog, "confirmButton"))
            tryCompare(dialog, "visible", false)
            compare(groupSwatch.synced, "#fec880")
            compare(String(groupSwatch.color), "#fec880")
            for (i = 0; i < 64; ++i)
                compare(DataMgt.getPadInfo(i), before[i], "pad " + i)
        }

        function test_escapeChangesNothing() {
            openFor(-1, groupSwatch)
            clickWheel(249, 149)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(groupSwatch.synced, "")
            compare(String(groupSwatch.color), "#fe0080")
        }

        function test_fieldsSayWhatTheyEditAndTabInReadingOrder() {
            openFor(-1, groupSwatch)
            compare(field(dialog, "redField").accessibleName, "Red")
            compare(field(dialog, "greenField").accessibleName, "Green")
            compare(field(dialog, "blueField").accessibleName, "Blue")
            field(dialog, "redField").textInput.forceActiveFocus()
            var seen = []
            for (var i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                var item = root.Window.activeFocusItem
                seen.push(item.Accessible.name !== "" ? item.Accessible.name : item.text)
            }
            compare(seen, ["Green", "Blue", "cancel", "confirm"])
        }

        // The dialog is laid out after the scene has been scaled: it scales itself.
        function test_scalesItselfToTheWindowsRate() {
            var scaled = TestRig.createInContext(dialogComponent, root,
                                                 { "MainLogic": scaledLogic })
            verify(scaled !== null)
            scaled.parent = root
            scaledLogic.rate = 1.5
            scaled.show(-1, groupSwatch, groupSwatch.color)
            tryCompare(scaled, "opened", true)
            compare(scaled.width, 360 * 1.5)
            compare(scaled.height, 430 * 1.5)
            var wheel = field(scaled, "colorWheel")
            compare(wheel.x, 30)
            compare(wheel.width, 450)
            compare(field(scaled, "redField").x, 105)
            compare(field(scaled, "confirmButton").width, 150)
            compare(field(scaled, "confirmButton").font.pixelSize, 18)
            waitForRendering(wheel)
            // Red lies 150 pixels right of the scaled wheel's centre (224, 224).
            mousePress(wheel, 374, 224)
            mouseRelease(wheel, 374, 224)
            compare(scaled.currentColor.substr(0, 3), "#ff")
            scaled.close()
            tryCompare(scaled, "visible", false)
            scaledLogic.rate = 1.0
            scaled.show(-1, groupSwatch, groupSwatch.color)
            tryCompare(scaled, "opened", true)
            compare(scaled.width, 360)
            compare(field(scaled, "colorWheel").width, 300)
            scaled.close()
            tryCompare(scaled, "visible", false)
            scaled.destroy()
        }
    }
}
