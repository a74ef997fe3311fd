import QtQuick 2.15
import "../../BaseControl"

// The editor shared by knobs and faders. Three panels show one set of values (number, range,
// channel) and are kept equal; the type bar chooses which panel shows. It reads and writes
// its control (a knob or a fader, by model index) through DataMgt, when it is created and
// on every refresh of the model.
Item {
    id: editor
    property int modelIndex: 0
    // Knob or fader: which of DataMgt's operations and keys the editor uses. Either way the
    // stored type is the tab's index (knob: CC, channel pressure, pitch bend; fader: CC, PC,
    // pitch bend), so that what the bar shows is what is stored.
    property bool isKnob: true
    // Names the control for assistive technology: "Knob 3", "Fader 2".
    property string subject: ""

    property alias typeBar: typeBar
    property alias ccPanel: ccPanel
    property alias secondPanel: secondPanel
    property alias pitchBendPanel: pitchBendPanel

    readonly property string keyPrefix: isKnob ? "bqm" : "clipper"
    // True while load() shows the model's values: the type bar following the stored type is
    // no edit, and writing it back would change nothing but the undo history at best.
    property bool loading: false

    width: 154
    height: 105

    function readInfo() {
        return isKnob ? DataMgt.getBQMInfo(modelIndex) : DataMgt.getClipperInfo(modelIndex)
    }

    function write(field, value) {
        if (isKnob)
            DataMgt.setBQMInfo(modelIndex, keyPrefix + field, value)
        else
            DataMgt.setClipperInfo(modelIndex, keyPrefix + field, value)
    }

    function load() {
        var info = readInfo()
        if (info[keyPrefix + "Type"] === undefined)
            return
        loading = true
        typeBar.currentIndex = info[keyPrefix + "Type"]
        loading = false
        ccPanel.valueField.textInput.text = String(info[keyPrefix + "Data"])
        ccPanel.channelBox.currentIndex = info[keyPrefix + "Ch"] - 1
        ccPanel.minField.textInput.text = String(info[keyPrefix + "LsbMin"])
        ccPanel.maxField.textInput.text = String(info[keyPrefix + "LsbMax"])
        pitchBendPanel.msbMinField.textInput.text = String(info[keyPrefix + "MsbMin"])
        pitchBendPanel.msbMaxField.textInput.text = String(info[keyPrefix + "MsbMax"])
        updateAll()
    }

    // Copies what the control-change panel shows into the other two panels.
    function updateAll() {
        var value = ccPanel.valueField.textInput.text
        var low = ccPanel.minField.textInput.text
        var high = ccPanel.maxField.textInput.text
        var channel = ccPanel.channelBox.currentIndex
        secondPanel.valueField.textInput.text = value
        secondPanel.minField.textInput.text = low
        secondPanel.maxField.textInput.text = high
        secondPanel.channelBox.currentIndex = channel
        pitchBendPanel.valueField.textInput.text = value
        pitchBendPanel.lsbMinField.textInput.text = low
        pitchBendPanel.lsbMaxField.textInput.text = high
        pitchBendPanel.channelBox.currentIndex = channel
    }

    function updateInput() {
        var value = ccPanel.valueField.textInput.text
        secondPanel.valueField.textInput.text = value
        pitchBendPanel.valueField.textInput.text = value
    }

    function lowFields() {
        return [ccPanel.minField, secondPanel.minField, pitchBendPanel.lsbMinField]
    }

    function highFields() {
        return [ccPanel.maxField, secondPanel.maxField, pitchBendPanel.lsbMaxField]
    }

    function channelBoxes() {
        return [ccPanel.channelBox, secondPanel.channelBox, pitchBendPanel.channelBox]
    }

    function writeRangeEnd(field, fields, text) {
        write(field, parseInt(text, 10))
        for (var i = 0; i < fields.length; ++i)
            fields[i].textInput.text = text
    }

    function writeChannel(entry) {
        write("Ch", entry + 1)
        var boxes = channelBoxes()
        for (var i = 0; i < boxes.length; ++i)
            boxes[i].currentIndex = entry
    }

    function showPanelOf(tab) {
        if (tab < 0 || tab > 2)
            return
        ccPanel.visible = tab === 0
        secondPanel.visible = tab === 1
        pitchBendPanel.visible = tab === 2
    }

    function typeChosen(tab) {
        showPanelOf(tab)
        if (!loading)
            write("Type", tab)
    }

    Connections {
        target: DataMgt
        function onS_updateDate() { editor.load() }
    }

    Component.onCompleted: load()

    // Declared in reading order, which is the order Tab visits the fields.
    BqmCC {
        id: ccPanel
        objectName: "ccPanel"
        keyPrefix: editor.keyPrefix
        accessiblePrefix: editor.subject + qsTr(" CC")
        channelAccessibleName: editor.subject + qsTr(" channel")
        onValueEdited: {
            editor.write("Data", value)
            editor.updateInput()
        }
        onMinEdited: editor.writeRangeEnd("LsbMin", editor.lowFields(), text)
        onMaxEdited: editor.writeRangeEnd("LsbMax", editor.highFields(), text)
        onChannelChosen: editor.writeChannel(index)
    }
    BqmCC {
        id: secondPanel
        objectName: "secondPanel"
        keyPrefix: editor.keyPrefix
        visible: false
        valueEditable: false
        accessiblePrefix: editor.subject + (editor.isKnob ? qsTr(" channel pressure") : qsTr(" PC"))
        channelAccessibleName: editor.subject + qsTr(" channel")
        onMinEdited: editor.writeRangeEnd("LsbMin", editor.lowFields(), text)
        onMaxEdited: editor.writeRangeEnd("LsbMax", editor.highFields(), text)
        onChannelChosen: editor.writeChannel(index)
    }
    BqmPitchBend {
        id: pitchBendPanel
        objectName: "pitchBendPanel"
        keyPrefix: editor.keyPrefix
        visible: false
        accessiblePrefix: editor.subject + qsTr(" pitch bend")
        channelAccessibleName: editor.subject + qsTr(" channel")
        onMsbMinEdited: editor.write("MsbMin", value)
        onMsbMaxEdited: editor.write("MsbMax", value)
        onLsbMinEdited: editor.writeRangeEnd("LsbMin", editor.lowFields(), text)
        onLsbMaxEdited: editor.writeRangeEnd("LsbMax", editor.highFields(), text)
        onChannelChosen: editor.writeChannel(index)
    }

    CusTabBar {
        id: typeBar
        objectName: "typeBar"
        x: 6
        y: 78
        text1: qsTr("CC")
        text2: qsTr("CHN TOUCH")
        text3: qsTr("PITCH BEND")
        text4: ""
        itemSmallWidth: 31
        itemWidth: 55
        itemHidth: 16
        textColor: "#707070"
        checkedTextColor: "#FFFFFF"
        Accessible.name: editor.subject + qsTr(" type")
        accessiblePrefix: editor.subject + qsTr(" type")
        onCurrentIndexChanged: editor.typeChosen(currentIndex)
    }
}
