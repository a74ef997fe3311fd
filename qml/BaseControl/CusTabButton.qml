import QtQuick 2.15
import QtQuick.Controls 2.15
import "."
import "KeyPress.js" as KeyPress

// One picture tab: the checked or the normal picture behind centred text.
TabButton {
    id: control
    property string btnImgNormal: "qrc:/img/tabGray@2x.png"
    property string btnImgChecked: "qrc:/img/tabCheckedGray@2x.png"
    property color textColor: "#FFFFFF"
    property color checkedTextColor: CusConfig.colortext
    property int fontSize: 8

    padding: 0
    Keys.onReturnPressed: KeyPress.choose(control, event)
    Keys.onEnterPressed: KeyPress.choose(control, event)
    font.family: CusConfig.fontFamily
    font.pixelSize: fontSize

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? control.checkedTextColor : control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Image {
        source: control.checked ? control.btnImgChecked : control.btnImgNormal
        // Every tab of a kind shows the same two pictures: decode them once.
        cache: true
        smooth: true
        mipmap: true
    }

    FocusRing {}
}
