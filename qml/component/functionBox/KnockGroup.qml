import QtQuick 2.15
import "../../BaseControl"
import "../BQM"

// The PADs box of a function-page group: all sixteen pads of the bank as notes, control
// changes or program changes, numbers spread from START; NOTE, CC and PC exclude each other.
// COLOR, chosen beside any of them, gives every pad of the bank one colour.
FunctionFrame {
    id: box
    // "Group A": the start of every accessible name of the box.
    property string groupTitle: ""

    width: 330
    height: 240
    checkable: false
    caption: qsTr("PADs")
    Accessible.name: named("", "")

    function named(subBox, field) {
        return groupTitle + " " + [caption, subBox, field].filter(Boolean).join(" ").toLowerCase()
    }

    function number(field) {
        return parseInt(field.clampedText(field.textInput.text), 10)
    }

    function selectedCount() {
        return (noteBox.checked ? 1 : 0) + (ccBox.checked ? 1 : 0) + (pcBox.checked ? 1 : 0)
                + (colorBox.checked ? 1 : 0)
    }

    function apply(bank) {
        if (noteBox.checked) {
            DataMgt.setPadBatch(bank, "note", noteOrder.checked, "padData", number(noteStart))
            DataMgt.setPadBatch(bank, "note", false, "padCh", noteChannel.currentIndex + 1)
        }
        if (ccBox.checked) {
            DataMgt.setPadBatch(bank, "cc", false, "padMode", ccType.checked ? 1 : 0)
            DataMgt.setPadBatch(bank, "cc", ccOrder.checked, "padData", number(ccStart))
            DataMgt.setPadBatch(bank, "cc", false, "padCh", ccChannel.currentIndex + 1)
        }
        if (pcBox.checked) {
            DataMgt.setPadBatch(bank, "pc", pcOrder.checked, "padData", number(pcStart))
            DataMgt.setPadBatch(bank, "pc", false, "padCh", pcChannel.currentIndex + 1)
        }
        if (colorBox.checked)
            DataMgt.setPadBatchColor(bank, String(swatch.color))
    }

    function copy() {
        FunctionProperty.set_pads_note_note(noteStart.textInput.text)
        FunctionProperty.set_pads_note_ad(noteOrder.checked)
        FunctionProperty.set_pads_note_ch(noteChannel.currentIndex)
        FunctionProperty.set_pads_cc_note(ccStart.textInput.text)
        FunctionProperty.set_pads_cc_ad(ccOrder.checked)
        FunctionProperty.set_pads_cc_type(ccType.checked)
        FunctionProperty.set_pads_cc_ch(ccChannel.currentIndex)
        FunctionProperty.set_pads_pc_note(pcStart.textInput.text)
        FunctionProperty.set_pads_pc_ad(pcOrder.checked)
        FunctionProperty.set_pads_pc_ch(pcChannel.currentIndex)
        FunctionProperty.set_pads_color_r(red.textInput.text)
        FunctionProperty.set_pads_color_g(green.textInput.text)
        FunctionProperty.set_pads_color_b(blue.textInput.text)
    }

    function paste() {
        noteStart.textInput.text = FunctionProperty.get_pads_note_note()
        noteOrder.checked = FunctionProperty.get_pads_note_ad()
        noteChannel.currentIndex = FunctionProperty.get_pads_note_ch()
        ccStart.textInput.text = FunctionProperty.get_pads_cc_note()
        ccOrder.checked = FunctionProperty.get_pads_cc_ad()
        ccType.checked = FunctionProperty.get_pads_cc_type()
        ccChannel.currentIndex = FunctionProperty.get_pads_cc_ch()
        pcStart.textInput.text = FunctionProperty.get_pads_pc_note()
        pcOrder.checked = FunctionProperty.get_pads_pc_ad()
        pcChannel.currentIndex = FunctionProperty.get_pads_pc_ch()
        red.textInput.text = FunctionProperty.get_pads_color_r()
        green.textInput.text = FunctionProperty.get_pads_color_g()
        blue.textInput.text = FunctionProperty.get_pads_color_b()
        swatch.color = Qt.rgba(parseInt(red.textInput.text, 10) / 255,
                               parseInt(green.textInput.text, 10) / 255,
                               parseInt(blue.textInput.text, 10) / 255, 1)
    }

    function openColorDialog() {
        if (colordlg)
            colordlg.show(-1, swatch, swatch.color)
    }

    function takeTypedColor() {
        swatch.color = MainLogic.rgbtoStr(parseInt(red.textInput.text, 10),
                                          parseInt(green.textInput.text, 10),
                                          parseInt(blue.textInput.text, 10))
    }

    // Declared in reading order, which is the order Tab visits the fields.
    FunctionFrame {
        id: noteBox
        objectName: "padsNoteBox"
        x: 6
        y: 13
        width: 155
        height: 114
        caption: qsTr("NOTE")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                ccBox.setChecked(false)
                pcBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 7
            y: 31
            width: 81
            text: qsTr("START")
        }
        CusInput {
            id: noteStart
            objectName: "padsNoteStart"
            settingKey: "padData"
            x: 89
            y: 31
            width: 56
            height: 14
            accessibleName: box.named(noteBox.caption, qsTr("START"))
        }
        FieldLabel {
            x: 7
            y: 58
            width: 81
            text: qsTr("ASC/DES")
        }
        CusButtonState {
            id: noteOrder
            objectName: "padsNoteOrder"
            x: 89
            y: 58
            width: 56
            height: 14
            text1: qsTr("Asc")
            text2: qsTr("Des")
            Accessible.name: box.named(noteBox.caption, qsTr("ASC/DES"))
        }
        FieldLabel {
            x: 7
            y: 81
            width: 81
            text: qsTr("CH")
        }
        ChannelBox {
            id: noteChannel
            objectName: "padsNoteChannel"
            x: 89
            y: 81
            width: 56
            height: 14
            Accessible.name: box.named(noteBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: ccBox
        objectName: "padsCcBox"
        x: 168
        y: 13
        width: 155
        height: 114
        caption: qsTr("CC")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                noteBox.setChecked(false)
                pcBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 8
            y: 22
            width: 78
            text: qsTr("START")
        }
        CusInput {
            id: ccStart
            objectName: "padsCcStart"
            settingKey: "padData"
            x: 87
            y: 25
            width: 56
            height: 14
            accessibleName: box.named(ccBox.caption, qsTr("START"))
        }
        FieldLabel {
            x: 8
            y: 48
            width: 78
            text: qsTr("ASC/DES")
        }
        CusButtonState {
            id: ccOrder
            objectName: "padsCcOrder"
            x: 87
            y: 49
            width: 56
            height: 14
            text1: qsTr("Asc")
            text2: qsTr("Des")
            Accessible.name: box.named(ccBox.caption, qsTr("ASC/DES"))
        }
        FieldLabel {
            x: 8
            y: 72
            width: 78
            text: qsTr("TYPE")
        }
        CusButtonState {
            id: ccType
            objectName: "padsCcType"
            x: 87
            y: 75
            width: 56
            height: 14
            Accessible.name: box.named(ccBox.caption, qsTr("TYPE"))
        }
        FieldLabel {
            x: 8
            y: 96
            width: 78
            text: qsTr("CH")
        }
        ChannelBox {
            id: ccChannel
            objectName: "padsCcChannel"
            x: 87
            y: 99
            width: 56
            height: 14
            Accessible.name: box.named(ccBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: pcBox
        objectName: "padsPcBox"
        x: 7
        y: 133
        width: 155
        height: 101
        caption: qsTr("PC")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                noteBox.setChecked(false)
                ccBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 7
            y: 31
            width: 81
            text: qsTr("START")
        }
        CusInput {
            id: pcStart
            objectName: "padsPcStart"
            settingKey: "padData"
            x: 89
            y: 31
            width: 56
            height: 14
            accessibleName: box.named(pcBox.caption, qsTr("START"))
        }
        FieldLabel {
            x: 7
            y: 58
            width: 81
            text: qsTr("ASC/DES")
        }
        CusButtonState {
            id: pcOrder
            objectName: "padsPcOrder"
            x: 89
            y: 58
            width: 56
            height: 14
            text1: qsTr("Asc")
            text2: qsTr("Des")
            Accessible.name: box.named(pcBox.caption, qsTr("ASC/DES"))
        }
        FieldLabel {
            x: 7
            y: 81
            width: 81
            text: qsTr("CH")
        }
        ChannelBox {
            id: pcChannel
            objectName: "padsPcChannel"
            x: 89
            y: 81
            width: 56
            height: 14
            Accessible.name: box.named(pcBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: colorBox
        objectName: "padsColorBox"
        x: 168
        y: 133
        width: 155
        height: 101
        caption: qsTr("COLOR")
        Accessible.name: box.named(caption, "")

        FieldLabel {
            x: 8
            y: 22
            width: 100
            text: qsTr("CHOOSE")
        }
        Rectangle {
            id: swatch
            objectName: "colorSwatch"
            x: 109
            y: 22
            width: 14
            height: 14
            color: "#5e17ce" // 94, 23, 206: what the R, G and B fields start with
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: box.named(colorBox.caption, qsTr("CHOOSE"))
            Accessible.onPressAction: box.openColorDialog()
            Keys.onSpacePressed: box.openColorDialog()
            Keys.onReturnPressed: box.openColorDialog()
            Keys.onEnterPressed: box.openColorDialog()

            // Called by the colour dialog when the user confirms: "#rrggbb".
            function syncColorValue(colorText) {
                red.textInput.text = String(parseInt(colorText.substr(1, 2), 16))
                green.textInput.text = String(parseInt(colorText.substr(3, 2), 16))
                blue.textInput.text = String(parseInt(colorText.substr(5, 2), 16))
                color = colorText
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: box.openColorDialog()
            }
        }
        FieldLabel {
            x: 7
            y: 60
            width: 60
            text: qsTr("PARAM")
        }
        FieldLabel {
            x: 72
            y: 42
            width: 15
            enableColor: "#D43030"
            text: qsTr("R")
        }
        CusInput {
            id: red
            objectName: "padsColorRed"
            x: 88
            y: 42
            width: 56
            height: 14
            maxRange: 255
            textInput.text: "94"
            accessibleName: box.named(colorBox.caption, qsTr("red"))
            textInput.onEditingFinished: box.takeTypedColor()
        }
        FieldLabel {
            x: 72
            y: 60
            width: 15
            enableColor: "#A5D63F"
            text: qsTr("G")
        }
        CusInput {
            id: green
            objectName: "padsColorGreen"
            x: 88
            y: 60
            width: 56
            height: 14
            maxRange: 255
            textInput.text: "23"
            accessibleName: box.named(colorBox.caption, qsTr("green"))
            textInput.onEditingFinished: box.takeTypedColor()
        }
        FieldLabel {
            x: 72
            y: 78
            width: 15
            enableColor: "#2A82E4"
            text: qsTr("B")
        }
        CusInput {
            id: blue
            objectName: "padsColorBlue"
            x: 88
            y: 78
            width: 56
            height: 14
            maxRange: 255
            textInput.text: "206"
            accessibleName: box.named(colorBox.caption, qsTr("blue"))
            textInput.onEditingFinished: box.takeTypedColor()
        }
    }
}
