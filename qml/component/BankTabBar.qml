import QtQuick 2.15
import "../BaseControl"

// The four bank tabs that hang over the top edge of a panel.
CusTabBar {
    text1: qsTr("BANK A")
    text2: qsTr("BANK B")
    text3: qsTr("BANK C")
    text4: qsTr("BANK D")
    itemSmallWidth: 71
    itemWidth: 71
    itemHidth: 16
    fontSize: 12
    textColor: "#000000"
    checkedTextColor: "#FFFFFF"
    btnSmallImgNormal: "qrc:/img/titleBtn@2x.png"
    btnSmallImgChecked: "qrc:/img/bankCheckedPurple@2x.png"
    btnImgNormal: "qrc:/img/titleBtn@2x.png"
    btnImgChecked: "qrc:/img/bankCheckedPurple@2x.png"
}
