#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

/// The simulator's two MIDI ports, "in" and "out", under one client name on one MIDI system
/// (JACK or the ALSA sequencer). Incoming bytes are joined into whole system-exclusive
/// messages and delivered on the Qt thread.
class MidiTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// The transport for `system` ("jack", "alsa" or "usb", the USB gadget whose serial number
    /// is `serial`); null for any other name.
    static std::unique_ptr<MidiTransport> create(const QString& system, const QString& serial);
    static QStringList systemNames();

    /// Registers both ports under exactly `clientName`. False, with errorText(), when the
    /// MIDI system refuses.
    virtual bool open(const QString& clientName) = 0;
    /// Removes the ports, as an unplug does. Does nothing when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /// Queues one whole message for "out". False when closed or when there is no room.
    virtual bool send(const QByteArray& message) = 0;
    virtual QString errorText() const = 0;

signals:
    /// A complete system-exclusive message arrived on "in" (a copy, F0 to F7).
    void sysexReceived(const QByteArray& message);
    /// The MIDI system went away; the ports are gone and isOpen() is false.
    void serverLost();
};
