import QtQuick 2.15
import "../../BaseControl"
import "../BQM"

// The Clipper box of a function-page group: all four faders of the bank as control change
// (numbers spread from START), as program change or as pitch bend. The three sub-boxes
// exclude each other.
FunctionFrame {
    id: box
    // "Group A": the start of every accessible name of the box.
    property string groupTitle: ""

    width: 330
    height: 145
    checkable: false
    borderPressedColor: "#5E17CC"
    caption: qsTr("Clipper")
    Accessible.name: named("", "")

    function named(subBox, field) {
        return groupTitle + " " + [caption, subBox, field].filter(Boolean).join(" ").toLowerCase()
    }

    function number(field) {
        return parseInt(field.clampedText(field.textInput.text), 10)
    }

    function selectedCount() {
        return (ccBox.checked ? 1 : 0) + (pcBox.checked ? 1 : 0) + (pitchBox.checked ? 1 : 0)
    }

    function apply(bank) {
        if (ccBox.checked) {
            DataMgt.setClipperBatch(bank, "cc", ccOrder.checked, "clipperData", number(ccStart))
            DataMgt.setClipperBatch(bank, "cc", false, "clipperLsbMin", number(ccMin))
            DataMgt.setClipperBatch(bank, "cc", false, "clipperLsbMax", number(ccMax))
            DataMgt.setClipperBatch(bank, "cc", false, "clipperCh", ccChannel.currentIndex + 1)
        }
        if (pcBox.checked) {
            DataMgt.setClipperBatch(bank, "chn", false, "clipperLsbMin", number(pcMin))
            DataMgt.setClipperBatch(bank, "chn", false, "clipperLsbMax", number(pcMax))
            DataMgt.setClipperBatch(bank, "chn", false, "clipperCh", pcChannel.currentIndex + 1)
        }
        if (pitchBox.checked) {
            DataMgt.setClipperBatch(bank, "pitch", false, "clipperLsbMin", number(pitchLsbMin))
            DataMgt.setClipperBatch(bank, "pitch", false, "clipperLsbMax", number(pitchLsbMax))
            DataMgt.setClipperBatch(bank, "pitch", false, "clipperMsbMin", number(pitchMsbMin))
            DataMgt.setClipperBatch(bank, "pitch", false, "clipperMsbMax", number(pitchMsbMax))
            DataMgt.setClipperBatch(bank, "pitch", false, "clipperCh",
                                    pitchChannel.currentIndex + 1)
        }
    }

    function copy() {
        FunctionProperty.set_clipper_cc_start(ccStart.textInput.text)
        FunctionProperty.set_clipper_note_ad(ccOrder.checked)
        FunctionProperty.set_clipper_cc_min(ccMin.textInput.text)
        FunctionProperty.set_clipper_cc_max(ccMax.textInput.text)
        FunctionProperty.set_clipper_cc_ch(ccChannel.currentIndex)
        FunctionProperty.set_clipper_chn1_min(pcMin.textInput.text)
        FunctionProperty.set_clipper_chn1_max(pcMax.textInput.text)
        FunctionProperty.set_clipper_chn1_ch(pcChannel.currentIndex)
        FunctionProperty.set_clipper_chn2_lsbmin(pitchLsbMin.textInput.text)
        FunctionProperty.set_clipper_chn2_lsbmax(pitchLsbMax.textInput.text)
        FunctionProperty.set_clipper_chn2_msbmin(pitchMsbMin.textInput.text)
        FunctionProperty.set_clipper_chn2_msbmax(pitchMsbMax.textInput.text)
        FunctionProperty.set_clipper_chn2_ch(pitchChannel.currentIndex)
    }

    function paste() {
        ccStart.textInput.text = FunctionProperty.get_clipper_cc_start()
        ccOrder.checked = FunctionProperty.get_clipper_note_ad()
        ccMin.textInput.text = FunctionProperty.get_clipper_cc_min()
        ccMax.textInput.text = FunctionProperty.get_clipper_cc_max()
        ccChannel.currentIndex = FunctionProperty.get_clipper_cc_ch()
        pcMin.textInput.text = FunctionProperty.get_clipper_chn1_min()
        pcMax.textInput.text = FunctionProperty.get_clipper_chn1_max()
        pcChannel.currentIndex = FunctionProperty.get_clipper_chn1_ch()
        pitchLsbMin.textInput.text = FunctionProperty.get_clipper_chn2_lsbmin()
        pitchLsbMax.textInput.text = FunctionProperty.get_clipper_chn2_lsbmax()
        pitchMsbMin.textInput.text = FunctionProperty.get_clipper_chn2_msbmin()
        pitchMsbMax.textInput.text = FunctionProperty.get_clipper_chn2_msbmax()
        pitchChannel.currentIndex = FunctionProperty.get_clipper_chn2_ch()
    }

    // Declared in reading order, which is the order Tab visits the fields.
    FunctionFrame {
        id: ccBox
        objectName: "clipperCcBox"
        x: 6
        y: 12
        width: 100
        height: 127
        caption: qsTr("CC")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                pcBox.setChecked(false)
                pitchBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 7
            y: 25
            width: 44
            text: qsTr("START")
        }
        CusInput {
            id: ccStart
            objectName: "clipperCcStart"
            settingKey: "clipperData"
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
            objectName: "clipperCcOrder"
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
            objectName: "clipperCcMin"
            settingKey: "clipperLsbMin"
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
            objectName: "clipperCcMax"
            settingKey: "clipperLsbMax"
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
            objectName: "clipperCcChannel"
            x: 52
            y: 105
            width: 40
            height: 14
            Accessible.name: box.named(ccBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: pcBox
        objectName: "clipperPcBox"
        x: 110
        y: 12
        width: 100
        height: 127
        caption: qsTr("PC")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                ccBox.setChecked(false)
                pitchBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 7
            y: 25
            width: 44
            text: qsTr("MIN")
        }
        CusInput {
            id: pcMin
            objectName: "clipperPcMin"
            settingKey: "clipperLsbMin"
            x: 52
            y: 25
            width: 40
            height: 14
            accessibleName: box.named(pcBox.caption, qsTr("MIN"))
        }
        FieldLabel {
            x: 7
            y: 50
            width: 44
            text: qsTr("MAX")
        }
        CusInput {
            id: pcMax
            objectName: "clipperPcMax"
            settingKey: "clipperLsbMax"
            x: 52
            y: 50
            width: 40
            height: 14
            textInput.text: "127"
            accessibleName: box.named(pcBox.caption, qsTr("MAX"))
        }
        FieldLabel {
            x: 7
            y: 75
            width: 44
            text: qsTr("CH")
        }
        ChannelBox {
            id: pcChannel
            objectName: "clipperPcChannel"
            x: 52
            y: 75
            width: 40
            height: 14
            Accessible.name: box.named(pcBox.caption, qsTr("channel"))
        }
    }

    FunctionFrame {
        id: pitchBox
        objectName: "clipperPitchBox"
        x: 213
        y: 12
        width: 110
        height: 127
        caption: qsTr("PITCH BEND")
        Accessible.name: box.named(caption, "")
        onCheckedChanged: {
            if (checked) {
                ccBox.setChecked(false)
                pcBox.setChecked(false)
            }
        }

        FieldLabel {
            x: 4
            y: 25
            width: 61
            text: qsTr("MSB MIN")
        }
        CusInput {
            id: pitchMsbMin
            objectName: "clipperPitchMsbMin"
            settingKey: "clipperMsbMin"
            x: 66
            y: 25
            width: 40
            height: 14
            accessibleName: box.named(pitchBox.caption, qsTr("MSB MIN"))
        }
        FieldLabel {
            x: 4
            y: 45
            width: 61
            text: qsTr("MSB MAX")
        }
        CusInput {
            id: pitchMsbMax
            objectName: "clipperPitchMsbMax"
            settingKey: "clipperMsbMax"
            x: 66
            y: 45
            width: 40
            height: 14
            textInput.text: "127"
            accessibleName: box.named(pitchBox.caption, qsTr("MSB MAX"))
        }
        FieldLabel {
            x: 4
            y: 65
            width: 61
            text: qsTr("CH")
        }
        ChannelBox {
            id: pitchChannel
            objectName: "clipperPitchChannel"
            x: 66
            y: 65
            width: 40
            height: 14
            Accessible.name: box.named(pitchBox.caption, qsTr("channel"))
        }
        // Faders have no fine range to edit here; pitch bend still writes the full one.
        CusInput {
            id: pitchLsbMin
            objectName: "clipperPitchLsbMin"
            settingKey: "clipperLsbMin"
            visible: false
        }
        CusInput {
            id: pitchLsbMax
            objectName: "clipperPitchLsbMax"
            settingKey: "clipperLsbMax"
            visible: false
            textInput.text: "127"
        }
    }
}
