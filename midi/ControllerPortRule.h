#pragma once

#include "midi/MidiBackend.h"

#include <QString>
#include <QStringList>

/// Which MIDI ports are the controller's. The client name tells it (the USB MIDI driver names
/// the client after the device's product string); where the kernel also tells the USB device
/// behind a port (ALSA's sound cards of USB devices, see AlsaUsbIdentity), its vendor and
/// product ID must be one of the controller's identities as well, so that another maker's
/// device of the same product name is not taken for it.
class ControllerPortRule
{
public:
    /// With the identities the program handed in through setControllerIds (the
    /// Usb/ControllerIds setting); without any, the client name alone decides.
    ControllerPortRule();
    explicit ControllerPortRule(const QStringList& controllerIds);

    /// The controller's identities for every rule made without its own, from the program
    /// that reads the settings (the editor's window, quintrel-cli) before it lists ports.
    static void setControllerIds(const QStringList& controllerIds);

    bool isController(const MidiBackend::Port& port) const;

    /// The device name of `port` for the listings: its client name, with the USB identity
    /// added when that names another device, so that no exact match takes it.
    QString deviceName(const MidiBackend::Port& port) const;

private:
    /// Empty, or the USB identity of a port whose client is named like the controller but
    /// whose USB device is not one of its identities.
    QString foreignUsbId(const MidiBackend::Port& port) const;

    QStringList m_controllerIds;
};
