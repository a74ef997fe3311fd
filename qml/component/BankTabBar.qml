import QtQuick 2.15
import "../BaseControl"

// The four bank tabs that hang over the top edge of a panel.
CusTabBar {
    text1: "BANK A"
    text2: "BANK B"
    text3: "BANK C"
    text4: "BANK D"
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
