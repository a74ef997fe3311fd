import QtQuick 2.15
import "../../BaseControl"

// The MIDI channel of a knob or fader: entries 1 to 16, entry n - 1 for channel n.
CusCombox {
    objectName: "channelBox"
    width: 56
    height: 14
    backgroundColor: "#FFFFFF"
    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"]
}
