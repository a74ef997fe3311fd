import QtQuick 2.15
import "../BaseControl"

// The editor of one pad: what it sends (note, control change or program change), its number,
// channel, momentary or toggle behaviour, and its colour. Every edit goes to the model at
// once; load() shows the model's values.
Item {
    id: key

    // Model index of the pad, 0 to 63.
    property int keyIndex: 0
    // The note names of the picker, shared by the pads of a page.
    property alias noteModel: notePicker.model

    readonly property int padNumber: keyIndex % 16 + 1
    readonly property string accessiblePrefix: qsTr("Pad %1").arg(padNumber)
    readonly property bool noteMode: typeBar.currentIndex === 0

    // False while the editor is built and while load() runs: showing the model's values is
    // no edit of them.
    property bool editable: false

    width: 136
    height: 136

    function load() {
        var info = DataMgt.getPadInfo(keyIndex)
        if (info.padtype === undefined)
            return
        editable = false
        typeBar.currentIndex = info.padtype
        numberField.textInput.text = String(info.padData)
        channelBox.currentIndex = info.padCh - 1
        modeButton.checked = info.padMode !== 0
        swatch.color = MainLogic.rgbtoStr(info.padR * 2, info.padG * 2, info.padB * 2)
        editable = true
    }

    // In note mode the number field and the picker show the same note. A switch to NOTE
    // brings back the note the picker last showed; the user chose it by switching, so it is
    // stored too, and what the field shows is what the controller gets.
    function applyType() {
        if (typeBar.currentIndex !== 0)
            return
        var note = Math.max(0, notePicker.currentIndex)
        numberField.textInput.text = String(note)
        if (editable)
            store("padData", note)
    }

    function store(valueType, value) {
        DataMgt.setPadInfo(keyIndex, valueType, value)
    }

    function openColorDialog() {
        if (colordlg)
            colordlg.show(keyIndex, swatch, swatch.color)
    }

    Component.onCompleted: {
        applyType()
        load()
        editable = true
    }

    Rectangle {
        objectName: "card"
        width: 126
        height: 126
        color: "#F0F0F0"
        border.color: "#E5E5E5"
        radius: 2
    }

    // Declared in reading order, which is the order Tab visits the fields. The two "KEY"
    // labels stand for one label that moves up in note mode: a moving item would have to
    // be placed anew after every rescale, a hidden one keeps its scaled place.
    BasicText {
        objectName: "hashLabel"
        x: 17
        y: 9
        height: 14
        visible: !key.noteMode
        enableColor: "#707070"
        text: "#"
    }
    CusInput {
        id: numberField
        objectName: "numberField"
        x: 58
        y: 9
        width: 56
        height: 14
        settingKey: "padData"
        accessibleName: key.accessiblePrefix
                        + [qsTr(" note number"), qsTr(" controller number"),
                           qsTr(" program number")][Math.max(0, Math.min(2, typeBar.currentIndex))]
        textInput.onTextChanged: {
            var number = parseInt(numberField.textInput.text, 10)
            if (typeBar.currentIndex === 0 && !isNaN(number))
                notePicker.currentIndex = number
        }
        textInput.onEditingFinished: {
            if (key.editable)
                key.store("padData", parseInt(numberField.textInput.text, 10))
        }
    }
    CusImage {
        objectName: "joiningLine"
        x: 53
        y: 16
        visible: key.noteMode
        source: "qrc:/img/line.png"
    }
    BasicText {
        objectName: "keyLabel"
        x: 17
        y: 33
        width: 40
        height: 16
        visible: !key.noteMode
        enableColor: "#707070"
        text: qsTr("KEY")
    }
    BasicText {
        objectName: "noteKeyLabel"
        x: 17
        y: 21
        width: 40
        height: 16
        visible: key.noteMode
        enableColor: "#707070"
        text: qsTr("KEY")
    }
    CusComboxGrid {
        id: notePicker
        objectName: "notePicker"
        x: 58
        y: 35
        width: 56
        height: 14
        enabled: key.noteMode
        textRole: "key"
        padIndex: key.keyIndex
        Accessible.name: key.accessiblePrefix + qsTr(" note")
        onActivated: {
            numberField.textInput.text = String(index)
            key.store("padData", index)
        }
    }

    BasicText {
        objectName: "channelLabel"
        x: 17
        y: 59
        width: 40
        height: 16
        enableColor: "#707070"
        text: qsTr("CH")
    }
    CusCombox {
        id: channelBox
        objectName: "channelBox"
        x: 58
        y: 61
        width: 56
        height: 14
        backgroundColor: "#FFFFFF"
        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                "16"]
        Accessible.name: key.accessiblePrefix + qsTr(" channel")
        onActivated: key.store("padCh", index + 1)
    }

    CusButtonState {
        id: modeButton
        objectName: "modeButton"
        x: 10
        y: 85
        width: 80
        height: 14
        enabled: typeBar.currentIndex === 1
        Accessible.name: key.accessiblePrefix + qsTr(" mode")
        onClicked: key.store("padMode", checked ? 1 : 0)
    }
    Rectangle {
        id: swatch
        objectName: "swatch"
        x: 98
        y: 85
        width: 14
        height: 14
        color: "#FF7900"
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: key.accessiblePrefix + qsTr(" colour")
        Accessible.onPressAction: key.openColorDialog()
        Keys.onSpacePressed: key.openColorDialog()
        Keys.onReturnPressed: key.openColorDialog()
        Keys.onEnterPressed: key.openColorDialog()

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: key.openColorDialog()
        }
    }

    CusTabBar {
        id: typeBar
        objectName: "typeBar"
        x: 6
        y: 106
        textColor: "#707070"
        checkedTextColor: "#FFFFFF"
        Accessible.name: key.accessiblePrefix + qsTr(" type")
        onCurrentIndexChanged: {
            key.applyType()
            if (key.editable)
                key.store("padtype", currentIndex)
        }
    }
}
