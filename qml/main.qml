import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: root
    objectName: "mainWindow"
    title: "kalvorDesk2widonw"
    width: 1520
    height: 780
    visible: true
    color: "transparent"
    flags: Qt.Window | Qt.FramelessWindowHint
}
