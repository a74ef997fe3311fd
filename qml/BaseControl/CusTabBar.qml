import QtQuick 2.15
import QtQuick.Controls 2.15
import "."

// Up to four picture tabs; a third or fourth tab without text is hidden.
TabBar {
    id: bar
    property string text1: qsTr("NOTE")
    property string text2: qsTr("CC")
    property string text3: qsTr("PC")
    property string text4: ""
    property real itemSmallWidth: 38
    property real itemWidth: 38
    property real itemWidth2: itemWidth
    property real itemHidth: 14
    property int fontSize: 8
    property color textColor: "#FFFFFF"
    property color checkedTextColor: CusConfig.colortext
    property string btnSmallImgNormal: "qrc:/img/tabSmallGray@2x.png"
    property string btnSmallImgChecked: "qrc:/img/tabSmallCheckedGray@2x.png"
    property string btnImgNormal: "qrc:/img/tabGray@2x.png"
    property string btnImgChecked: "qrc:/img/tabCheckedGray@2x.png"
    // Names each tab for assistive technology as the prefix and the tab's text
    // ("Knob 3 type CC"): bars of many controls share their tab texts.
    property string accessiblePrefix: ""

    function accessibleNameOf(text) {
        return accessiblePrefix !== "" ? accessiblePrefix + " " + text : text
    }

    spacing: 0
    padding: 0
    background: Item {}

    CusTabButton {
        objectName: "tab1"
        text: bar.text1
        Accessible.name: bar.accessibleNameOf(text)
        width: bar.itemSmallWidth
        height: bar.itemHidth
        fontSize: bar.fontSize
        textColor: bar.textColor
        checkedTextColor: bar.checkedTextColor
        btnImgNormal: bar.btnSmallImgNormal
        btnImgChecked: bar.btnSmallImgChecked
    }
    CusTabButton {
        objectName: "tab2"
        text: bar.text2
        Accessible.name: bar.accessibleNameOf(text)
        width: bar.itemWidth2
        height: bar.itemHidth
        fontSize: bar.fontSize
        textColor: bar.textColor
        checkedTextColor: bar.checkedTextColor
        btnImgNormal: bar.btnImgNormal
        btnImgChecked: bar.btnImgChecked
    }
    CusTabButton {
        objectName: "tab3"
        text: bar.text3
        Accessible.name: bar.accessibleNameOf(text)
        visible: text !== ""
        width: visible ? bar.itemWidth : 0
        height: bar.itemHidth
        fontSize: bar.fontSize
        textColor: bar.textColor
        checkedTextColor: bar.checkedTextColor
        btnImgNormal: bar.btnImgNormal
        btnImgChecked: bar.btnImgChecked
    }
    CusTabButton {
        objectName: "tab4"
        text: bar.text4
        Accessible.name: bar.accessibleNameOf(text)
        visible: text !== ""
        width: visible ? bar.itemWidth : 0
        height: bar.itemHidth
        fontSize: bar.fontSize
        textColor: bar.textColor
        checkedTextColor: bar.checkedTextColor
        btnImgNormal: bar.btnImgNormal
        btnImgChecked: bar.btnImgChecked
    }
}
