/*
 * Shows the occupied-device warning in a box that m_box tracks until it is closed.
 */
#include "app/DeviceWarningBox.h"

#include <QCoreApplication>
#include <QMessageBox>

DeviceWarningBox::DeviceWarningBox(QWidget* parent) : m_parent(parent) {}

DeviceWarningBox::~DeviceWarningBox()
{
    // Null if the box is already gone, which delete accepts.
    delete m_box;
}

void DeviceWarningBox::showDeviceOccupied()
{
    if (m_box) {
        m_box->raise();
        return;
    }
    // The texts belong to the main window's translation context.
    m_box = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Error prompt"),
        QCoreApplication::translate("MainWindow", "The current device is occupied"),
        QMessageBox::Ok, m_parent);
    m_box->setObjectName(QStringLiteral("deviceOccupiedBox"));
    // Closing deletes the box and so clears the QPointer, letting the next warning build a new
    // one.
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::WindowModal);
    m_box->open();
}
