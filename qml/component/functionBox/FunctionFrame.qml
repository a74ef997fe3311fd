import QtQuick 2.15
import "../../BaseControl"

// A box of the function page: a bordered panel with its caption on the top border. Sub-boxes
// and the Luminance box are selected by a click on their free area; the frames that only hold
// sub-boxes are not checkable and stay out of the Tab order.
StateBorderButton {
    id: frame
    property string caption: ""

    backgroundColor: "#F0F0F0"
    borderNormalColor: "#A6A6A6"
    focusPolicy: checkable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: checkable ? Accessible.Button : Accessible.Grouping

    // Above the sub-boxes: near a frame's top border their captions reach up to its own.
    CusText {
        objectName: "caption"
        z: 1
        x: (frame.width - width) / 2
        y: -7
        width: 100
        height: 15
        fontSize: 14
        content: frame.caption
    }
}
