import QtQuick 2.15
import "../BaseControl"
import "../component"

// The three transport buttons (0 start, 1 stop, 2 record), each with its picture above a
// button editor, bound to the rows of TransportModel. Every edit is written at once through
// the model, and the model shows every change of the image.
Item {
    id: page

    readonly property var buttonNames: [qsTr("Start button"), qsTr("Stop button"),
                                      qsTr("Record button")]
    readonly property var buttonPictures: ["qrc:/img/icon_start@2x.png",
                                           "qrc:/img/icon_stop@2x.png",
                                           "qrc:/img/icon_record@2x.png"]

    width: 258
    height: 100

    // Three columns 72 wide, 20 apart; placed with plain numbers so that the scene's scaling
    // moves them (a positioner's spacing would stay unscaled).
    Repeater {
        model: TransportModel
        Item {
            id: column
            readonly property int buttonIndex: index
            x: index * (72 + 20)
            width: 72
            height: picture.height + 5 + editor.height

            CusImage {
                id: picture
                x: 17
                source: page.buttonPictures[column.buttonIndex]
            }
            WalkingBelt {
                id: editor
                objectName: "transportButton" + column.buttonIndex
                y: picture.height + 5
                typeText2: qsTr("MMC")
                accessiblePrefix: page.buttonNames[column.buttonIndex]
                shownType: model.wbtype
                shownNumber: model.wbData
                shownChannel: model.wbCh
                shownMode: model.wbMode
                onTypeEdited: model.wbtype = type
                onNumberEdited: model.wbData = number
                onChannelEdited: model.wbCh = channel
                onModeEdited: model.wbMode = mode
            }
        }
    }
}
