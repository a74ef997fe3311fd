import QtQuick 2.15
import "../../BaseControl"

// The Luminance box of a function-page group: one brightness for all sixteen pads of the
// bank, from 0 (L) to full (H). The box itself is what the user selects.
FunctionFrame {
    id: box
    // "Group A": the start of every accessible name of the box.
    property string groupTitle: ""

    width: 330
    height: 44
    borderPressedColor: "#5E17CC"
    caption: qsTr("Luminance")
    Accessible.name: groupTitle + " " + caption.toLowerCase()

    function selectedCount() {
        return checked ? 1 : 0
    }

    function apply(bank) {
        if (checked)
            DataMgt.setLum(bank, level.value)
    }

    function copy() {
        FunctionProperty.set_luminance(level.value)
    }

    function paste() {
        level.value = FunctionProperty.get_luminance()
    }

    CusSlider {
        id: level
        objectName: "luminanceSlider"
        x: 20
        y: 17
        width: 290
        height: 12
        Accessible.name: box.groupTitle + " " + box.caption.toLowerCase() + " " + qsTr("level")
    }
    FieldLabel {
        x: 27
        y: 28
        width: 12
        enableColor: "#383A3E"
        text: qsTr("L")
    }
    FieldLabel {
        x: 295
        y: 27
        width: 12
        enableColor: "#383A3E"
        text: qsTr("H")
    }
}
