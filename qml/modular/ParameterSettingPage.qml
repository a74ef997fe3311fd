import QtQuick 2.15
import "../BaseControl"

// The controller's global settings: note repeat, sequencer, fixed velocity and velocity curve,
// with the two buttons that exchange the whole configuration with the controller. Each control
// writes its value into the model when its edit ends, as every other editor does, so that
// undo, the unsaved marker, saving and every send see it; "SEND TO HARDWARE" writes the whole
// pane once more and then sends. What the controls show is the one row of ParameterModel,
// which follows every change of the image.
Rectangle {
    id: pane

    readonly property var timeDivisions: ["1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32",
                                          "1/32T"]
    readonly property var swings: ["50%", "55%", "57%", "59%", "61%", "64%", "67%", "70%", "73%",
                                   "76%"]
    readonly property var sequencerSwings: ["50%", "55%", "57%", "59%", "61%", "64%"]
    readonly property var gates: {
        var list = []
        for (var percent = 10; percent <= 200; percent += 10)
            list.push(percent + "%")
        return list
    }
    readonly property var curves: ["FIX", "LOG", "LIN", "EXP"]

    // The one row of ParameterModel: what every control shows.
    readonly property Item values: shownRow.count > 0 ? shownRow.itemAt(0) : null

    function numberOf(field) {
        return parseInt(field.textInput.text, 10)
    }

    // A number field's setting key is the key it is written under.
    function writeNumber(field) {
        DataMgt.setWalkingSequencer(field.settingKey, numberOf(field))
    }

    function writeAll() {
        DataMgt.setWalkingSequencer("NoteRepeatTempo", numberOf(noteRepeatTempo))
        DataMgt.setWalkingSequencer("NoteRepeatTimeDiv", noteRepeatTimeDiv.currentIndex)
        DataMgt.setWalkingSequencer("NoteRepeatSwing", noteRepeatSwing.currentIndex)
        DataMgt.setWalkingSequencer("NoteRepeatGate", noteRepeatGate.currentIndex)
        DataMgt.setWalkingSequencer("SeqTempo", numberOf(sequencerTempo))
        DataMgt.setWalkingSequencer("SeqSwing", sequencerSwing.currentIndex)
        DataMgt.setWalkingSequencer("curveType", padCurve.currentIndex)
        DataMgt.setWalkingSequencer("uniStreng", numberOf(fixedVelocity))
        DataMgt.setWalkingSequencer("SeqTimeDiv", recordMarquee.checked ? 1 : 0)
    }

    width: 300
    height: 152
    color: "#E5E5E5"
    radius: CusConfig.radiuSize1

    Repeater {
        id: shownRow
        model: ParameterModel
        Item {
            readonly property int noteRepeatTempo: model.noteRepeatTempo
            readonly property int noteRepeatTimeDiv: model.noteRepeatTimeDiv
            readonly property int noteRepeatSwing: model.noteRepeatSwing
            readonly property int noteRepeatGate: model.noteRepeatGate
            readonly property int seqTempo: model.seqTempo
            readonly property int seqSwing: model.seqSwing
            readonly property int seqTimeDiv: model.seqTimeDiv
            readonly property int curveType: model.curveType
            readonly property int uniStreng: model.uniStreng
        }
    }
    // Binding elements rather than plain bindings: a keystroke or a choice assigns the
    // control's property, which would end a plain binding, and the next value shown must
    // still reach it.
    Binding {
        target: noteRepeatTempo.textInput; property: "text"; when: pane.values !== null
        value: String(pane.values ? pane.values.noteRepeatTempo : 0)
    }
    Binding {
        target: noteRepeatTimeDiv; property: "currentIndex"; when: pane.values !== null
        value: pane.values ? pane.values.noteRepeatTimeDiv : 0
    }
    Binding {
        target: noteRepeatSwing; property: "currentIndex"; when: pane.values !== null
        value: pane.values ? pane.values.noteRepeatSwing : 0
    }
    Binding {
        target: noteRepeatGate; property: "currentIndex"; when: pane.values !== null
        value: pane.values ? pane.values.noteRepeatGate : 0
    }
    Binding {
        target: sequencerTempo.textInput; property: "text"; when: pane.values !== null
        value: String(pane.values ? pane.values.seqTempo : 0)
    }
    Binding {
        target: sequencerSwing; property: "currentIndex"; when: pane.values !== null
        value: pane.values ? pane.values.seqSwing : 0
    }
    Binding {
        target: recordMarquee; property: "checked"; when: pane.values !== null
        value: pane.values ? pane.values.seqTimeDiv !== 0 : false
    }
    Binding {
        target: padCurve; property: "currentIndex"; when: pane.values !== null
        value: pane.values ? pane.values.curveType : 0
    }
    Binding {
        target: fixedVelocity.textInput; property: "text"; when: pane.values !== null
        value: String(pane.values ? pane.values.uniStreng : 0)
    }

    // Children are declared in reading order, which is the order Tab visits the fields.
    Rectangle {
        id: noteRepeatBox
        objectName: "noteRepeatBox"
        x: 15
        y: 18
        width: 132
        height: 91
        color: "#E5E5E5"
        border.color: "#FFFFFF"
        radius: 4

        BasicText { x: 8; y: 8; height: 20; text: qsTr("TEMPO") }
        CusInput {
            id: noteRepeatTempo
            objectName: "noteRepeatTempo"
            x: 68
            y: 11
            width: 56
            height: 14
            radius: 2
            settingKey: "NoteRepeatTempo"
            accessibleName: qsTr("Note repeat tempo")
            textInput.onEditingFinished: pane.writeNumber(noteRepeatTempo)
        }
        BasicText { x: 8; y: 30; height: 20; text: qsTr("TIME DIV") }
        CusCombox {
            id: noteRepeatTimeDiv
            objectName: "noteRepeatTimeDiv"
            x: 68
            y: 31
            width: 56
            height: 14
            backgroundColor: "#FFFFFF"
            model: pane.timeDivisions
            Accessible.name: qsTr("Note repeat time division")
            onActivated: DataMgt.setWalkingSequencer("NoteRepeatTimeDiv", index)
        }
        BasicText { x: 9; y: 50; height: 20; text: qsTr("SWING") }
        CusCombox {
            id: noteRepeatSwing
            objectName: "noteRepeatSwing"
            x: 68
            y: 51
            width: 56
            height: 14
            backgroundColor: "#FFFFFF"
            model: pane.swings
            Accessible.name: qsTr("Note repeat swing")
            onActivated: DataMgt.setWalkingSequencer("NoteRepeatSwing", index)
        }
        BasicText { x: 8; y: 70; height: 20; text: qsTr("GATE") }
        CusCombox {
            id: noteRepeatGate
            objectName: "noteRepeatGate"
            x: 68
            y: 71
            width: 56
            height: 14
            backgroundColor: "#FFFFFF"
            model: pane.gates
            Accessible.name: qsTr("Note repeat gate")
            onActivated: DataMgt.setWalkingSequencer("NoteRepeatGate", index)
        }
    }
    CusText {
        x: 41
        y: 8
        width: 80
        height: 15
        recColor: "#E5E5E5"
        content: qsTr("NOTE REPEAT")
    }

    Rectangle {
        id: sequencerBox
        objectName: "sequencerBox"
        x: 159
        y: 18
        width: 132
        height: 91
        color: "#E5E5E5"
        border.color: "#FFFFFF"
        radius: 4

        BasicText { x: 8; y: 8; height: 20; text: qsTr("TEMPO") }
        CusInput {
            id: sequencerTempo
            objectName: "sequencerTempo"
            x: 68
            y: 11
            width: 56
            height: 14
            radius: 2
            settingKey: "SeqTempo"
            accessibleName: qsTr("Sequencer tempo")
            textInput.onEditingFinished: pane.writeNumber(sequencerTempo)
        }
        BasicText { x: 8; y: 30; height: 20; text: qsTr("REC Marquee") }
        CusSwitch {
            id: recordMarquee
            objectName: "recordMarquee"
            x: 90
            y: 30
            Accessible.name: qsTr("Record marquee")
            onClicked: DataMgt.setWalkingSequencer("SeqTimeDiv", checked ? 1 : 0)
        }
        // The controller keeps a sequencer swing that this pane does not offer: it is read
        // and written back unchanged.
        CusCombox {
            id: sequencerSwing
            objectName: "sequencerSwing"
            x: 68
            y: 51
            width: 56
            height: 14
            visible: false
            backgroundColor: "#FFFFFF"
            model: pane.sequencerSwings
        }
    }
    CusText {
        x: 185
        y: 8
        width: 80
        height: 15
        recColor: "#E5E5E5"
        content: qsTr("SEQUENCER")
    }

    BasicText { x: 1; y: 116; height: 18; text: qsTr("FIX VEL VALUE") }
    CusInput {
        id: fixedVelocity
        objectName: "fixedVelocity"
        x: 86
        y: 118
        width: 30
        height: 14
        radius: 2
        settingKey: "uniStreng"
        accessibleName: qsTr("Fixed velocity")
        textInput.onEditingFinished: pane.writeNumber(fixedVelocity)
    }
    BasicText { x: 10; y: 134; height: 18; text: qsTr("PAD CURVE") }
    CusCombox {
        id: padCurve
        objectName: "padCurve"
        x: 86
        y: 136
        width: 30
        height: 14
        offsetValue: 1.6
        backgroundColor: "#FFFFFF"
        model: pane.curves
        Accessible.name: qsTr("Velocity curve")
        onActivated: DataMgt.setWalkingSequencer("curveType", index)
    }

    CusButton {
        objectName: "sendButton"
        x: 120
        y: 119
        width: 85
        height: 32
        text: qsTr("SEND TO HARDWARE")
        Accessible.name: text
        backgroundColorNormal: "#FF7900"
        backgroundColorHovered: Qt.lighter(CusConfig.colorElement, 1.2)
        backgroundColorPressed: Qt.darker(CusConfig.colorElement, 1.2)
        onClicked: {
            pane.writeAll()
            MainLogic.sendData()
        }
    }
    CusButton {
        objectName: "getButton"
        x: 210
        y: 119
        width: 85
        height: 32
        text: qsTr("GET FROM HARDWARE")
        Accessible.name: text
        backgroundColorNormal: "#FF7900"
        backgroundColorHovered: Qt.lighter(CusConfig.colorElement, 1.2)
        backgroundColorPressed: Qt.darker(CusConfig.colorElement, 1.2)
        onClicked: MainLogic.getData()
    }
}
