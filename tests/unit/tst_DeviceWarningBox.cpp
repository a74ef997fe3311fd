#include "app/DeviceWarningBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>
#include <QtTest>

/// The "occupied" warning: a window-modal box over its parent that returns at once, and only
/// one box however often the ports fail.
class tst_DeviceWarningBox : public QObject
{
    Q_OBJECT
private slots:
    void showsOneWindowModalBoxWithoutWaiting();
};

void tst_DeviceWarningBox::showsOneWindowModalBoxWithoutWaiting()
{
    QWidget parent;
    parent.show();
    DeviceWarningBox warning(&parent);

    // Returns without a nested event loop: a blocking exec() would never come back here.
    warning.showDeviceOccupied();
    warning.showDeviceOccupied();

    const QList<QMessageBox*> boxes = parent.findChildren<QMessageBox*>("deviceOccupiedBox");
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.at(0);
    QCOMPARE(box->windowTitle(), QString("Error prompt"));
    QCOMPARE(box->text(), QString("The current device is occupied"));
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->isVisible());

    // Once the user closes it, the next failure brings a new box.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(parent.findChildren<QMessageBox*>("deviceOccupiedBox").isEmpty());
    warning.showDeviceOccupied();
    QCOMPARE(parent.findChildren<QMessageBox*>("deviceOccupiedBox").size(), 1);
}

QTEST_MAIN(tst_DeviceWarningBox)
#include "tst_DeviceWarningBox.moc"
