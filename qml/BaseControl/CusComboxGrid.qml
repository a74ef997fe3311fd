import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// Pill-shaped combo box for long lists: the pop-up is a grid that flows top to bottom,
// column after column (twelve notes, one octave, per column).
ComboBox {
    id: control
    property bool soleValue: false
    property color textColor: "#707070"
    property color itemHoverColor: "#303030"
    property color itemTextColor: "#FF7900"
    property color backgroundColor: "#FFFFFF"
    property color borderColor: "#A6A6A6"
    // 12 px: at 16 px note names such as "C#-1" are wider than their 30 px cell and run
    // into the next column.
    property int fontSize: 12
    property real cellWidth: 30
    property real cellHeight: 14
    property real scalingRate: 1.0
    // Model index of the pad whose editor holds this box, -1 elsewhere. Boxes of the
    // right-hand pad column open their grid further to the left.
    property int padIndex: -1

    implicitWidth: 56
    implicitHeight: 14
    padding: 0
    leftPadding: 0
    rightPadding: 0
    font.family: CusConfig.fontFamily
    font.pixelSize: CusConfig.fontSizeLevel2

    // A screen reader reads a combo box's name and role; its choice goes in the description,
    // which Qt's bridge hands on as is.
    Accessible.description: displayText

    indicator: Item {}

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.enabled ? control.textColor : Qt.lighter(control.textColor, 1.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: control.height / 2
        color: control.backgroundColor
    }

    delegate: ItemDelegate {
        id: cell
        width: control.cellWidth
        height: control.cellHeight
        padding: 0
        hoverEnabled: true
        readonly property bool current: control.currentIndex === index

        contentItem: Text {
            text: control.soleValue ? modelData
                                    : (control.textRole ? model[control.textRole] : modelData)
            font.family: CusConfig.fontFamily
            font.pixelSize: control.fontSize * control.scalingRate
            color: control.itemTextColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: cell.current ? control.itemHoverColor
                                : cell.hovered ? Qt.lighter(control.itemHoverColor, 1.5)
                                               : "#FFFFFF"
        }
    }

    popup: Popup {
        id: gridPopup
        objectName: "gridPopup"
        width: control.cellWidth * 11 + 10 * control.scalingRate
        height: control.cellHeight * 13
        y: control.height + 3
        padding: 5
        // Placed on every opening: the popup's own positioning writes x and cuts a binding.
        onAboutToShow: {
            control.scalingRate = MainLogic.getScalingRate()
            control.cellWidth = 30 * control.scalingRate
            control.cellHeight = 14 * control.scalingRate
            x = control.padIndex % 4 === 3 ? -200 : -(width - control.width)
        }

        contentItem: GridView {
            objectName: "gridView"
            clip: true
            flow: GridView.FlowTopToBottom
            cellWidth: control.cellWidth
            cellHeight: control.cellHeight
            boundsBehavior: Flickable.StopAtBounds
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            color: "#FFFFFF"
            border.width: 1
            border.color: control.borderColor
            radius: 10
        }
    }

    FocusRing {}
}
