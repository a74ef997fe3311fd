import QtQuick 2.15
import "../BaseControl"

// The buttons M, S and R of one fader. Button n keeps its number, channel, behaviour and
// type in the fader's keys ending in n; each reads them when it is created, and on every
// refresh of the model the block reads the fader once for all three.
Item {
    id: block
    property int faderIndex: 0
    // Names the fader for assistive technology: "Fader 2".
    property string subject: ""

    function load() {
        var info = DataMgt.getClipperInfo(faderIndex)
        for (var i = 0; i < slots.count; ++i)
            slots.itemAt(i).load(info)
    }

    Connections {
        target: DataMgt
        function onS_updateDate() { block.load() }
    }

    width: 3 * 72 + 2 * 2
    height: 17 + 4 + 120

    Repeater {
        id: slots
        model: ["M", "S", "R"]
        Item {
            id: slot
            readonly property int button: index
            x: index * (72 + 2)
            width: 72
            height: block.height

            // Shows the fader's values read by the caller, or read here without them.
            function load(info) {
                if (info === undefined)
                    info = DataMgt.getClipperInfo(block.faderIndex)
                if (info["clipperAtBehavior" + button] === undefined)
                    return
                editor.load(info["clipperAtBehavior" + button], info["clipperAtData" + button],
                            info["clipperAtChannel" + button], info["clipperAtMode" + button])
            }

            function write(key, value) {
                DataMgt.setClipperInfo(block.faderIndex, key + button, value)
            }

            Component.onCompleted: load()

            CusImage {
                x: (72 - 17) / 2
                source: "qrc:/img/ICON_" + modelData + ".png"
            }
            WalkingBelt {
                id: editor
                objectName: "button" + modelData
                y: 17 + 4
                typeText2: qsTr("PC")
                numberKey: "clipperAtData" + slot.button
                accessiblePrefix: block.subject + qsTr(" button %1").arg(modelData)
                onTypeEdited: slot.write("clipperAtBehavior", type)
                onNumberEdited: slot.write("clipperAtData", number)
                onChannelEdited: slot.write("clipperAtChannel", channel)
                onModeEdited: slot.write("clipperAtMode", mode)
            }
        }
    }
}
