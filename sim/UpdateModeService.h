#pragma once

#include "sim/SimController.h"

#include <QObject>

/// The controller's update mode, entered on the update-mode request (command 03).
///
/// Extension point: the firmware update adds the implementation that serves the HID reports
/// (status, erase and data) on the socket given by --hid-socket, honours the update-mode faults
/// (rejected-erase, hid-silence, slow-hid), writes the received firmware to --firmware-out and
/// then emits finished(). The simulator removes its MIDI ports before begin() and registers
/// them again on finished(), so the editor sees the controller leave and come back.
class UpdateModeService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// False when this build cannot enter update mode; the request is then ignored and the
    /// MIDI ports stay.
    virtual bool isAvailable() const = 0;

    /// Enters update mode. Called with the MIDI ports already removed.
    virtual void begin() = 0;

    /// The fault the tests chose; only the update-mode faults matter here.
    virtual void setFault(SimController::Fault fault) { Q_UNUSED(fault) }

signals:
    /// Update mode is over; back to normal mode.
    void finished();
};
