import QtQuick 2.15
import "../../BaseControl"
import "../BQM"

// The Knobs box of a function-page group: all eight knobs of the bank as control change
// (numbers spread from START) or as pitch bend. The two sub-boxes exclude each other.
FunctionFrame {
    id: box
    // "Group A": the start of every accessible name of the box.
    property string groupTitle: ""

    width: 330
    height: 145
    checkable: false
    borderPressedColor: "#5E17CC"
    caption: qsTr("Knobs")
    Accessible.name: named("", "")

    function named(subBox, field) {
        return groupTitle + " " + [caption, subBox, field].filter(Boolean).join(" ").toLowerCase()
    }

    function number(field) {
        return parseInt(field.clampedText(field.textInput.text), 10)
    }

    function selectedCount() {
        return (ccBox.checked ? 1 : 0) + (pitchBox.checked ? 1 : 0)
    }

    function apply(bank) {
        if (ccBox.checked) {
            DataMgt.setBQMBatch(bank, "cc", ccOrder.checked, "bqmData", number(ccStart))
            DataMgt.setBQMBatch(bank, "cc", false, "bqmLsbMin", number(ccMin))
            DataMgt.setBQMBatch(bank, "cc", false, "bqmLsbMax", number(ccMax))
            DataMgt.setBQMBatch(bank, "cc", false, "bqmCh", ccChannel.currentIndex + 1)
        }
        if (pitchBox.checked) {
            DataMgt.setBQMBatch(bank, "pitch", false, "bqmLsbMin", number(pitchLsbMin))
            DataMgt.setBQMBatch(bank, "pitch", false, "bqmLsbMax", number(pitchLsbMax))
            DataMgt.setBQMBatch(bank, "pitch", false, "bqmMsbMin", number(pitchMsbMin))
            DataMgt.setBQMBatch(bank, "pitch", false, "bqmMsbMax", number(pitchMsbMax))
            DataMgt.setBQMBatch(bank, "pitch", false, "bqmCh", pitchChannel.currentIndex + 1)
        }
    }

    function copy() {
        FunctionProperty.set_knobs_cc_start(ccStart.textInput.text)
        FunctionProperty.set_knobs_note_ad(ccOrder.checked)
        FunctionProperty.set_knobs_cc_min(ccMin.textInput.text)
        FunctionProperty.set_knobs_cc_max(ccMax.textInput.text)
        FunctionProperty.set_knobs_cc_ch(ccChannel.currentIndex)
        FunctionProperty.set_knobs_chn2_lsbmin(pitchLsbMin.textInput.text)
        FunctionProperty.set_knobs_chn2_lsbmax(pitchLsbMax.textInput.text)
        FunctionProperty.set_knobs_chn2_msbmin(pitchMsbMin.textInput.text)
        FunctionProperty.set_knobs_chn2_msbmax(pitchMsbMax.textInput.text)
        FunctionProperty.set_knobs_chn2_ch(pitchChannel.currentIndex)
    }

    function paste() {
        ccStart.textInput.text = FunctionProperty.get_knobs_cc_start()
        ccOrder.checked = FunctionProperty.get_knobs_note_ad()
        ccMin.textInput.text = FunctionProperty.get_knobs_cc_min()
        ccMax.textInput.text = FunctionProperty.get_knobs_cc_max()
        ccChannel.currentIndex = FunctionProperty.get_knobs_cc_ch()
        pitchLsbMin.textInput.text = FunctionProperty.get_knobs_chn2_lsbmin()
        pitchLsbMax.textInput.text = FunctionProperty.get_knobs_chn2_lsbmax()
        pitchMsbMin.textInput.text = FunctionProperty.get_knobs_chn2_msbmin()
        pitchMsbMax.textInput.text = FunctionProperty.get_knobs_chn2_msbmax()
        pitchChannel.currentIndex = FunctionProperty.get_knobs_chn2_ch()
    }

    // Declared in reading order, which is the order Tab visits the fields.
    FunctionFrame {
        id: ccBox
        objectName: "knobsCcBox"
        x: 44
        y: 13
        width: 100
        height: 127
        caption: qsTr("CC")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: if (checked) pitchBox.setChecked(false)

        FieldLabel {
            x: 7
            y: 25
            width: 44
            text: qsTr("START")
        }
        CusInput {
            id: ccStart
            objectName: "knobsCcStart"
            settingKey: "bqmData"
            x: 52
            y: 25
            width: 40
            height: 14
            accessibleName: box.named(ccBox.caption, qsTr("START"))
        }
        FieldLabel {
            x: 0
            y: 45
            width: 52
            text: qsTr("ASC/DES")
        }
        CusButtonState {
            id: ccOrder
            objectName: "knobsCcOrder"
            x: 53
            y: 45
            width: 39
            height: 14
            text1: qsTr("Asc")
            text2: qsTr("Des")
            Accessible.name: box.named(ccBox.caption, qsTr("ASC/DES"))
        }
        FieldLabel {
            x: 7
            y: 65
            width: 44
            text: qsTr("MIN")
        }
        CusInput {
            id: ccMin
            objectName: "knobsCcMin"
            settingKey: "bqmLsbMin"
            x: 52
            y: 65
            width: 40
            height: 14
            accessibleName: box.named(ccBox.caption, qsTr("MIN"))
        }
        FieldLabel {
            x: 7
            y: 85
            width: 44
            text: qsTr("MAX")
        }
        CusInput {
            id: ccMax
            objectName: "knobsCcMax"
            settingKey: "bqmLsbMax"
            x: 52
            y: 85
            width: 40
            height: 14
            textInput.text: "127"
            accessibleName: box.named(ccBox.caption, qsTr("MAX"))
        }
        FieldLabel {
            x: 7
            y: 105
            width: 44
            text: qsTr("CH")
        }
        ChannelBox {
            id: ccChannel
            objectName: "knobsCcChannel"
            x: 52
            y: 105
            width: 40
            height: 14
            Accessible.name: box.named(ccBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: pitchBox
        objectName: "knobsPitchBox"
        x: 176
        y: 13
        width: 110
        height: 127
        caption: qsTr("PITCH BEND")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: if (checked) ccBox.setChecked(false)

        FieldLabel {
            x: 4
            y: 24
            width: 61
            text: qsTr("MSB MIN")
        }
        CusInput {
            id: pitchMsbMin
            objectName: "knobsPitchMsbMin"
            settingKey: "bqmMsbMin"
            x: 66
            y: 26
            width: 40
            height: 14
            accessibleName: box.named(pitchBox.caption, qsTr("MSB MIN"))
        }
        FieldLabel {
            x: 4
            y: 46
            width: 61
            text: qsTr("MSB MAX")
        }
        CusInput {
            id: pitchMsbMax
            objectName: "knobsPitchMsbMax"
            settingKey: "bqmMsbMax"
            x: 66
            y: 46
            width: 40
            height: 14
            textInput.text: "127"
            accessibleName: box.named(pitchBox.caption, qsTr("MSB MAX"))
        }
        FieldLabel {
            x: 4
            y: 66
            width: 61
            text: qsTr("LSB MIN")
        }
        CusInput {
            id: pitchLsbMin
            objectName: "knobsPitchLsbMin"
            settingKey: "bqmLsbMin"
            x: 66
            y: 66
            width: 40
            height: 14
            accessibleName: box.named(pitchBox.caption, qsTr("LSB MIN"))
        }
        FieldLabel {
            x: 4
            y: 86
            width: 61
            text: qsTr("LSB MAX")
        }
        CusInput {
            id: pitchLsbMax
            objectName: "knobsPitchLsbMax"
            settingKey: "bqmLsbMax"
            x: 66
            y: 86
            width: 40
            height: 14
            textInput.text: "127"
            accessibleName: box.named(pitchBox.caption, qsTr("LSB MAX"))
        }
        FieldLabel {
            x: 4
            y: 107
            width: 61
            text: qsTr("CH")
        }
        ChannelBox {
            id: pitchChannel
            objectName: "knobsPitchChannel"
            x: 66
            y: 107
            width: 40
            height: 14
            Accessible.name: box.named(pitchBox.caption, qsTr("channel"))
        }
    }
}
