import QtQuick 2.15
import "../BaseControl"
import "../component/functionBox"

// One group of the function page, for one bank: its boxes, "Save", which applies the
// selected boxes to the bank, and three buttons that take over every field value of another
// group. The fields keep their values while the page is hidden; they never load the model.
Item {
    id: group
    // "A" to "D"; the batch operations count the banks from 1.
    property string name: "A"
    property string title: ""
    readonly property int bank: "ABCD".indexOf(name) + 1
    // The groups the three copy buttons copy from, left to right.
    readonly property var copySources: ["A", "B", "C", "D"].filter(function(other) {
        return other !== group.name
    })

    signal copyFromLeft()
    signal copyFromRight()
    signal copyFromNewRight()

    width: 350
    height: 638

    function copyText(source) {
        return [qsTr("copy A"), qsTr("copy B"), qsTr("copy C"), qsTr("copy D")]["ABCD".indexOf(source)]
    }

    function selectedCount() {
        return knobs.selectedCount() + pads.selectedCount() + clipper.selectedCount()
                + luminance.selectedCount()
    }

    function save() {
        if (selectedCount() === 0) {
            toast.show()
            return
        }
        knobs.apply(bank)
        pads.apply(bank)
        luminance.apply(bank)
        clipper.apply(bank)
    }

    // Every field value into FunctionProperty, for another group to paste.
    function copyFields() {
        knobs.copy()
        pads.copy()
        luminance.copy()
        clipper.copy()
    }

    function pasteFields() {
        knobs.paste()
        pads.paste()
        luminance.paste()
        clipper.paste()
    }

    Rectangle {
        objectName: "groupPanel"
        x: -3
        y: 39
        width: 350
        height: 638
        color: "#FFFFFF"
        border.color: "#FFFFFF"
        radius: CusConfig.radiuSize1
    }
    CusText {
        objectName: "groupTitle"
        x: (group.width - width) / 2
        y: 11
        width: 100
        height: 15
        fontSize: 14
        content: group.title
    }

    // Declared in reading order, which is the order Tab visits the fields.
    KnobSwitchGroup {
        id: knobs
        objectName: "knobsBox"
        x: 7
        y: 45
        groupTitle: group.title
    }
    Pressure {
        id: clipper
        objectName: "clipperBox"
        x: 8
        y: 200
        groupTitle: group.title
    }
    KnockGroup {
        id: pads
        objectName: "padsBox"
        x: 7
        y: 352
        width: 330
        height: 240
        groupTitle: group.title
    }
    Brightness {
        id: luminance
        objectName: "luminanceBox"
        x: 8
        y: 604
        height: 44
        groupTitle: group.title
    }

    CusButton {
        objectName: "copyButton0"
        x: 7
        y: 654
        width: 62
        height: 18
        textColor: "#FFFFFF"
        text: group.copyText(group.copySources[0])
        Accessible.name: group.title + " " + text
        onClicked: group.copyFromLeft()
    }
    CusButton {
        objectName: "copyButton1"
        x: 96
        y: 654
        width: 62
        height: 18
        textColor: "#FFFFFF"
        text: group.copyText(group.copySources[1])
        Accessible.name: group.title + " " + text
        onClicked: group.copyFromRight()
    }
    CusButton {
        objectName: "copyButton2"
        x: 184
        y: 654
        width: 62
        height: 18
        textColor: "#FFFFFF"
        text: group.copyText(group.copySources[2])
        Accessible.name: group.title + " " + text
        onClicked: group.copyFromNewRight()
    }
    CusButton {
        objectName: "saveButton"
        x: 266
        y: 654
        width: 72
        height: 18
        textColor: "#FFFFFF"
        text: qsTr("Save")
        Accessible.name: group.title + " " + text
        onClicked: group.save()
    }

    Tip {
        id: toast
        objectName: "toast"
        x: (group.width - width) / 2
        y: (group.height - height) / 2
        width: group.width * 0.9
        height: 50
        radius: 40
        fontSize: 16
        content: qsTr("Please select parameter block and fill the text field.")
    }
}
