#pragma once

#include "midi/DeviceWarning.h"

#include <QPointer>

class QMessageBox;
class QWidget;

/// The warning as a window-modal message box "Error prompt" over a parent window, opened with
/// open() so that no nested event loop runs. While one box is up, another warning only raises
/// it, so repeated failures don't pile up boxes.
class DeviceWarningBox : public DeviceWarning
{
public:
    explicit DeviceWarningBox(QWidget* parent);
    ~DeviceWarningBox() override;

    void showDeviceOccupied() override;

private:
    QWidget* m_parent;
    QPointer<QMessageBox> m_box;
};
