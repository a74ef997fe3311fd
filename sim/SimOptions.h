#pragma once

#include "sim/SimController.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The simulator's command line.
class SimOptions
{
public:
    /// Parses the arguments (the program name first). Sets `error` when they are invalid.
    static SimOptions parse(const QStringList& arguments);
    static QString helpText();

    QString clientName = QStringLiteral("Kalvor Quintrel M70");
    /// "jack" or "alsa", as MidiTransport::create() takes it.
    QString midiSystem = QStringLiteral("jack");
    QString presetFile;
    SimController::Version version;
    QByteArray serial = "KQ70-000001";
    QString controlSocket;
    /// Kept for update mode, which serves HID there and writes the firmware there.
    QString hidSocket;
    /// "socket" (update mode on hidSocket), "uhid" (a real HID device through /dev/uhid) or
    /// "usb" (a USB gadget's HID function, set by --usb with the MIDI system "usb").
    QString hidDevice = QStringLiteral("socket");
    QString firmwareOut;
    SimController::Fault fault = SimController::Fault::None;
    bool unplugged = false;
    bool showHelp = false;
    /// Empty when the command line is valid.
    QString error;
};
