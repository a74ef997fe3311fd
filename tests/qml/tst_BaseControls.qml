import QtQuick 2.15
import QtTest 1.2
import "qrc:/qml/BaseControl"
import "qrc:/qml"

Item {
    id: root
    width: 600
    height: 600

    CusInput {
        id: field
        property string seenByPage: ""
        textInput.onEditingFinished: seenByPage = textInput.text
    }

    CusCombox {
        id: combo
        y: 40
        width: 80
        height: 16
    }

    CusTabBar {
        id: twoTabs
        y: 20
        x: 200
        text1: "CC"
        text2: "PITCH BEND"
        text3: ""
        text4: ""
    }

    CusTabBar {
        id: threeTabs
        y: 20
        x: 400
    }

    StateBorderButton {
        id: box
        x: 300
        y: 300
        width: 100
        height: 60
    }

    SignalSpy {
        id: checkedSpy
        target: box
        signalName: "checkedChanged"
    }

    Item {
        id: scaled
        x: 300
        y: 400
        width: 200
        height: 100
        CusSwitch { id: toggle }
        CusSlider { id: slider; y: 30; width: 120 }
    }

    AutoResize {
        id: scaler
        target: scaled
    }

    // A subtree that exists when the scaling begins, and a twin created after it.
    Item {
        id: laterTarget
        width: 200
        height: 100
    }

    AutoResize {
        id: laterScaler
        target: laterTarget
    }

    Component {
        id: card
        Rectangle {
            x: 10
            y: 20
            width: 30
            height: 40
            Text {
                x: 2
                y: 3
                width: 20
                height: 10
                font.pixelSize: 12
                text: "K1"
            }
        }
    }

    CusComboxGrid {
        id: notes
        x: 400
        y: 100
        width: 56
        height: 14
        textRole: "key"
        model: ListModel { id: noteModel }
    }

    CusProgress {
        id: gauge
        x: 10
        y: 300
    }

    Tip {
        id: toast
        width: 100
        height: 30
        duration: 100
        content: "Saved"
    }

    TestCase {
        name: "BaseControls"
        when: windowShown

        function typeInto(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }

        function test_numberFieldClamp_data() {
            return [
                { tag: "0..127 too big", min: 0, max: 127, typed: "200", expected: "127" },
                { tag: "0..127 cleared", min: 0, max: 127, typed: "", expected: "0" },
                { tag: "0..127 inside", min: 0, max: 127, typed: "64", expected: "64" },
                { tag: "0..127 top", min: 0, max: 127, typed: "127", expected: "127" },
                { tag: "20..240 zero", min: 20, max: 240, typed: "0", expected: "20" },
                { tag: "20..240 double zero", min: 20, max: 240, typed: "00", expected: "20" },
                { tag: "20..240 cleared", min: 20, max: 240, typed: "", expected: "20" },
                { tag: "20..240 below", min: 20, max: 240, typed: "5", expected: "20" },
                { tag: "20..240 too big", min: 20, max: 240, typed: "999", expected: "240" },
                { tag: "20..240 inside", min: 20, max: 240, typed: "120", expected: "120" }
            ]
        }

        function test_numberFieldClamp(data) {
            field.minRange = data.min
            field.maxRange = data.max
            field.seenByPage = ""
            typeInto(field.textInput, data.typed)
            compare(field.textInput.text, data.expected)
            // The page's own handler runs after the clamp and sees the clamped value only.
            compare(field.seenByPage, data.expected)
        }

        function test_numberFieldTakesThreeDigitsAtMost() {
            field.minRange = 0
            field.maxRange = 999
            typeInto(field.textInput, "12345")
            compare(field.textInput.text, "123")
        }

        function entries(count) {
            var list = []
            for (var i = 1; i <= count; ++i)
                list.push(String(i))
            return list
        }

        function test_listPopupShowsSeventeenEntriesAtMost_data() {
            return [
                { tag: "20 entries", count: 20, shown: 17 },
                { tag: "16 entries", count: 16, shown: 16 }
            ]
        }

        function test_listPopupShowsSeventeenEntriesAtMost(data) {
            combo.model = entries(data.count)
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            tryCompare(list, "count", data.count)
            compare(combo.popup.height, combo.height * data.shown)
            compare(combo.popup.width, combo.width - combo.height)
            compare(combo.popup.x, combo.height / 2)
            compare(combo.popup.y, combo.height)
            compare(list.contentHeight, combo.height * data.count)
            compare(list.interactive, true)
            combo.popup.close()
            tryCompare(combo.popup, "visible", false)
        }

        function visibleTabs(bar) {
            var shown = 0
            for (var i = 0; i < bar.count; ++i) {
                if (bar.itemAt(i).visible)
                    ++shown
            }
            return shown
        }

        function test_tabBarHidesEmptyTabs() {
            compare(visibleTabs(twoTabs), 2)
            compare(twoTabs.itemAt(2).width, 0)
            compare(visibleTabs(threeTabs), 3)
            compare(threeTabs.itemAt(0).text, "NOTE")
            compare(threeTabs.itemAt(0).width, threeTabs.itemSmallWidth)
        }

        function test_tabBarCurrentIndexReachesHiddenTab() {
            twoTabs.currentIndex = 2
            compare(twoTabs.itemAt(2).checked, true)
            compare(twoTabs.itemAt(0).checked, false)
            mouseClick(twoTabs.itemAt(0))
            compare(twoTabs.currentIndex, 0)
        }

        function test_stateBorderButtonSetChecked() {
            checkedSpy.clear()
            box.setChecked(false)
            compare(checkedSpy.count, 0)
            box.setChecked(true)
            compare(checkedSpy.count, 1)
            box.setChecked(true)
            compare(checkedSpy.count, 1)
            compare(String(box.background.border.color), "#707070")
            box.setChecked(false)
            box.enabled = false
            compare(String(box.background.border.color), "#a6a6a6")
            box.enabled = true
        }

        function test_fontCarriesChineseWhereAnyInstalledFontDoes() {
            var installed = Qt.fontFamilies()
            verify(installed.indexOf(CusConfig.fontFamily) >= 0 || installed.length === 0,
                   CusConfig.fontFamily + " is not installed")
            var cjk = ["微软雅黑", "Microsoft YaHei", "Noto Sans CJK SC", "Source Han Sans SC",
                       "Noto Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
                       "Droid Sans Fallback"]
            var anyInstalled = cjk.some(function(name) { return installed.indexOf(name) >= 0 })
            if (anyInstalled)
                verify(cjk.indexOf(CusConfig.fontFamily) >= 0, CusConfig.fontFamily)
        }

        function test_gridPopupFlowsByColumnsAndScales() {
            var names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
            noteModel.clear()
            for (var v = 0; v < 128; ++v)
                noteModel.append({ key: names[v % 12] + (Math.floor(v / 12) - 1), value: v })
            notes.currentIndex = 60
            compare(notes.displayText, "C4")
            var rate = MainLogic.getScalingRate()
            notes.popup.open()
            tryCompare(notes.popup, "opened", true)
            compare(notes.cellWidth, 30 * rate)
            compare(notes.cellHeight, 14 * rate)
            compare(notes.popup.width, 30 * rate * 11 + 10 * rate)
            compare(notes.popup.height, 14 * rate * 13)
            compare(notes.popup.x, -(notes.popup.width - notes.width))
            compare(notes.popup.y, notes.height + 3)
            var grid = notes.popup.contentItem
            compare(grid.flow, GridView.FlowTopToBottom)
            tryCompare(grid, "count", 128)
            var c0 = grid.itemAtIndex(12) // C0 opens the second column
            verify(c0 !== null)
            compare(c0.x, notes.cellWidth)
            compare(c0.y, 0)
            notes.popup.close()
            tryCompare(notes.popup, "visible", false)
            notes.padIndex = 7 // right-hand column of the pad grid
            notes.popup.open()
            tryCompare(notes.popup, "opened", true)
            compare(notes.popup.x, -200)
            notes.popup.close()
            tryCompare(notes.popup, "visible", false)
        }

        function test_gaugeFillsFromTheBottom() {
            gauge.value = 0.5
            var fill = gauge.children[0]
            compare(gauge.height, 126)
            compare(fill.height, 63)
            compare(fill.y, 63)
            gauge.value = 1
            compare(fill.y, 0)
            compare(fill.height, 126)
        }

        function test_toastHidesAfterDuration() {
            compare(toast.visible, false)
            toast.show()
            compare(toast.visible, true)
            tryCompare(toast, "visible", false, 1000)
        }

        function geometryOf(item) {
            var label = item.children[0]
            return [item.x, item.y, item.width, item.height,
                    label.x, label.y, label.width, label.height, label.font.pixelSize]
        }

        // A subtree handed over after the start is scaled as if it had been there, and
        // follows later rescales with the rest.
        function test_includedSubtreeScalesLikeOneThereAtBegin() {
            var twin = createTemporaryObject(card, laterTarget)
            laterScaler.verticalRatio = 2
            laterScaler.horizontalRatio = 1.5
            laterScaler.begin()
            laterScaler.resize()
            var later = createTemporaryObject(card, laterTarget)
            laterScaler.include(later)
            compare(geometryOf(later), geometryOf(twin))
            compare(geometryOf(later), [15, 40, 45, 80, 3, 6, 30, 20, 18])
            laterScaler.verticalRatio = 1
            laterScaler.horizontalRatio = 1
            compare(geometryOf(later), [10, 20, 30, 40, 2, 3, 20, 10, 12])
        }

        function test_switchAndSliderKeepWorkingAfterScaling() {
            scaler.begin()
            scaler.verticalRatio = 1.5
            scaler.horizontalRatio = 1.5
            wait(0) // placements queued by the resize
            toggle.checked = true
            var track = toggle.indicator
            var knob = track.children[1]
            compare(knob.x, track.width - knob.width)
            toggle.checked = false
            compare(knob.x, 0)
            slider.value = 0.5
            compare(slider.handle.x, slider.leftPadding + 0.5 * (slider.width - slider.handle.width))
            compare(slider.background.children[0].width, 0.5 * (slider.width - slider.handle.width))
        }
    }
}
