import QtQuick 2.15
import QtQuick.Controls 2.15
import ColorP 1.0
import "../BaseControl"
import ".."

// The one colour dialog of the scene, reused by every swatch. The user picks on the wheel or
// types the three components; "confirm" stores the colour for a pad (keyIndex 0 to 63) or
// hands it back to the swatch's own fields (keyIndex -1), then paints the swatch.
Dialog {
    id: dialog

    readonly property int designWidth: 360
    readonly property int designHeight: 430

    property string currentColor: "#000000"
    property var colorRect: null
    property int keyIndex: -1

    modal: true
    focus: true
    padding: 0
    width: designWidth
    height: designHeight

    function show(index, rect, rectColor) {
        scaleToScene()
        x = (parent.width - width) / 2
        y = (parent.height - height) / 2
        open()
        wheel.clearPoint()
        colorRect = rect
        currentColor = String(rectColor)
        keyIndex = index
        showComponents(currentColor)
    }

    // "#rrggbb": red from characters 1 and 2, green from 3 and 4, blue from 5 and 6.
    function showComponents(colorText) {
        redField.textInput.text = String(parseInt(colorText.substr(1, 2), 16))
        greenField.textInput.text = String(parseInt(colorText.substr(3, 2), 16))
        blueField.textInput.text = String(parseInt(colorText.substr(5, 2), 16))
    }

    function takeTypedComponents() {
        currentColor = MainLogic.rgbtoStr(parseInt(redField.textInput.text, 10),
                                          parseInt(greenField.textInput.text, 10),
                                          parseInt(blueField.textInput.text, 10))
        wheel.clearPoint()
    }

    function confirm() {
        if (keyIndex === -1)
            colorRect.syncColorValue(currentColor)
        else
            DataMgt.setPadInfo(keyIndex, "padRGB", currentColor)
        colorRect.color = currentColor
        accept()
    }

    // The dialog's contents are laid out when the scene has long been scaled, so the dialog
    // scales itself to the window's rate each time it opens.
    function scaleToScene() {
        var rate = MainLogic.getScalingRate()
        width = designWidth * rate
        height = designHeight * rate
        contentScaler.verticalRatio = rate
        contentScaler.horizontalRatio = rate
    }

    AutoResize {
        id: contentScaler
        target: dialog.contentItem
    }
    Component.onCompleted: contentScaler.begin()

    background: Rectangle {
        color: CusConfig.colorInput
        border.width: 1
        border.color: CusConfig.colorBorderInput
        radius: CusConfig.radiuSize2
    }

    // Declared in reading order, which is the order Tab visits the fields.
    ColorPalette {
        id: wheel
        objectName: "colorWheel"
        x: 20
        y: 30
        width: 300
        height: 300
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Colour wheel")
        onColorChang: {
            dialog.currentColor = colorStr
            dialog.showComponents(colorStr)
        }

        MouseArea {
            objectName: "wheelArea"
            anchors.fill: parent
            onPressed: wheel.mouseMove(mouse.x, mouse.y)
            onPositionChanged: wheel.mouseMove(mouse.x, mouse.y)
        }
    }
    Rectangle {
        objectName: "preview"
        x: 260
        y: 310
        width: 24
        height: 24
        color: dialog.currentColor
    }

    BasicText {
        x: 45
        y: 340
        width: 20
        height: 16
        horizontalAlignment: Text.AlignRight
        text: qsTr("R")
    }
    CusInput {
        id: redField
        objectName: "redField"
        x: 70
        y: 340
        width: 48
        height: 16
        minRange: 0
        maxRange: 255
        accessibleName: qsTr("Red")
        // White fields on the white dialog: the border shows where to type.
        border.width: 1
        textInput.onEditingFinished: dialog.takeTypedComponents()
    }
    BasicText {
        x: 125
        y: 340
        width: 20
        height: 16
        horizontalAlignment: Text.AlignRight
        text: qsTr("G")
    }
    CusInput {
        id: greenField
        objectName: "greenField"
        x: 150
        y: 340
        width: 48
        height: 16
        minRange: 0
        maxRange: 255
        accessibleName: qsTr("Green")
        // White fields on the white dialog: the border shows where to type.
        border.width: 1
        textInput.onEditingFinished: dialog.takeTypedComponents()
    }
    BasicText {
        x: 205
        y: 340
        width: 20
        height: 16
        horizontalAlignment: Text.AlignRight
        text: qsTr("B")
    }
    CusInput {
        id: blueField
        objectName: "blueField"
        x: 230
        y: 340
        width: 48
        height: 16
        minRange: 0
        maxRange: 255
        accessibleName: qsTr("Blue")
        // White fields on the white dialog: the border shows where to type.
        border.width: 1
        textInput.onEditingFinished: dialog.takeTypedComponents()
    }

    CusButton {
        objectName: "cancelButton"
        x: 50
        y: 370
        width: 100
        height: 24
        text: qsTr("cancel")
        onClicked: dialog.reject()
    }
    CusButton {
        objectName: "confirmButton"
        x: 185
        y: 370
        width: 100
        height: 24
        text: qsTr("confirm")
        onClicked: dialog.confirm()
    }
}
