import QtQuick 2.15
import "../BaseControl"

// The batch-assign page: one group per bank. It takes the main page's place while shown;
// what its groups save goes into the model, and the user sends it from the main page.
Item {
    id: page
    property bool isVisable: false

    visible: isVisable
    width: 1520
    height: 780

    function groupNamed(name) {
        return groups.itemAt("ABCD".indexOf(name))
    }

    // The values travel through FunctionProperty: the source copies, the target pastes.
    function copyBetween(sourceName, target) {
        groupNamed(sourceName).copyFields()
        target.pasteFields()
    }

    Repeater {
        id: groups
        model: ["A", "B", "C", "D"]

        FunctionGroup {
            id: group
            objectName: "group" + modelData
            x: 36 + index * 372
            y: 60
            name: modelData
            title: [qsTr("Group A"), qsTr("Group B"), qsTr("Group C"), qsTr("Group D")][index]
            onCopyFromLeft: page.copyBetween(copySources[0], group)
            onCopyFromRight: page.copyBetween(copySources[1], group)
            onCopyFromNewRight: page.copyBetween(copySources[2], group)
        }
    }

    CusButton {
        objectName: "backButton"
        x: 40
        y: 750
        width: 1455
        height: 24
        textColor: "#FFFFFF"
        text: qsTr("Back")
        onClicked: view.showFunctionPage(false)
    }
}
