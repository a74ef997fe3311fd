#pragma once

#include <QString>

/// What the kernel tells of the USB device behind an ALSA sequencer client. snd-usb-audio's
/// client of a USB MIDI device is a kernel client with the number of its sound card (16 + 4
/// per card), so a device pulled out and plugged in again comes back under the same client
/// and port numbers; its USB address, which the host gives anew at every enumeration, tells
/// the two apart.
namespace AlsaUsbIdentity {

/// "VID_4B51&PID_0070 usb 1-3" (vendor and product ID as the Usb/ControllerIds settings
/// write them, bus number and device address) for a client of a USB sound card; empty for
/// any other client (programs, virtual cards) or when sysfs is not readable.
QString ofClient(int client);

/// The "VID_xxxx&PID_xxxx" part of an identity from ofClient(), or empty.
QString usbIdOf(const QString& identity);

} // namespace AlsaUsbIdentity
