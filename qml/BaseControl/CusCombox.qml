import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// Pill-shaped combo box with a list pop-up. The pop-up is created after the scene has been
// scaled, so its entries scale their text with the window's scaling rate themselves.
ComboBox {
    id: control
    property bool soleValue: true
    property real offsetValue: height / 2
    property color textColor: "#383A3E"
    property color textDisableColor: "#E5E5E5"
    property color itemHoverColor: CusConfig.colorElement
    property color itemTextColor: "#383A3E"
    property color itembackgroundColor: "#FFFFFF"
    property color backgroundColor: "#5E17CC"
    property color backgroundDisableColor: "#A6A6A6"
    property color borderColor: CusConfig.colorBorderInput
    // Read from MainLogic each time the pop-up opens.
    property real scalingRate: 1.0
    readonly property int visibleEntries: 17

    implicitWidth: 80
    implicitHeight: 16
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
        text: qsTr(control.displayText)
        font: control.font
        color: control.enabled ? control.textColor : control.textDisableColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: control.offsetValue
        color: control.enabled ? control.backgroundColor : control.backgroundDisableColor
        border.width: control.enabled ? 0 : 1
        border.color: control.borderColor
    }

    delegate: ItemDelegate {
        id: entry
        // The box itself has been scaled already; only the text size needs the rate.
        width: control.width - 2 * control.offsetValue
        height: control.height
        padding: 0
        hoverEnabled: true
        readonly property bool current: control.currentIndex === index

        contentItem: Text {
            text: control.soleValue ? modelData : qsTr(model.key)
            font.family: CusConfig.fontFamily
            font.pixelSize: CusConfig.fontSizeLevel2 * control.scalingRate
            color: entry.current ? "#FFFFFF" : control.itemTextColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: entry.current ? control.itemHoverColor
                                 : entry.hovered ? Qt.lighter(control.itemHoverColor, 1.5)
                                                 : control.itembackgroundColor
        }
    }

    popup: Popup {
        objectName: "listPopup"
        width: control.width - 2 * control.offsetValue
        height: Math.min(contentItem.contentHeight, control.height * control.visibleEntries)
        padding: 0
        // Placed on every opening: the popup's own positioning writes x and y and cuts
        // bindings on them, and the box may have been rescaled since.
        onAboutToShow: {
            control.scalingRate = MainLogic.getScalingRate()
            x = control.offsetValue
            y = control.height
        }

        contentItem: ListView {
            objectName: "listView"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle { color: "#FFFFFF" }
    }

    FocusRing {}
}
