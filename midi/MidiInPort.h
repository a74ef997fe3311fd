#pragma once

#include "midi/MidiBackend.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

/// The controller's MIDI input: receives system-exclusive messages and hands each one, as its
/// own copy, to a receiver. Other messages (notes, controllers, clock) never reach it.
class MidiInPort
{
public:
    /// Called on the MIDI driver's thread with a copy of one system-exclusive message; it
    /// should only pass the copy on (a queued signal).
    using Receiver = std::function<void(const QByteArray& message)>;

    explicit MidiInPort(MidiBackend& backend);
    /// Closes the port if it is still open.
    ~MidiInPort();
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    /// Opens the input port at `deviceIndex` and starts receiving; true at once when already
    /// open. With `expectedDevice` given, fails when the port there belongs to another device.
    bool open(int deviceIndex, Receiver receiver, const QString& expectedDevice = QString());
    /// Stops receiving and closes the port; nothing happens when it is closed. No receiver call
    /// starts after it returns.
    void close();
    bool isOpen() const { return m_input != nullptr; }

private:
    void deliver(const unsigned char* data, std::size_t length);

    MidiBackend& m_backend;
    std::unique_ptr<MidiBackend::Input> m_input;
    // Keeps close() and a delivery on the driver's thread apart.
    std::mutex m_receiverMutex;
    Receiver m_receiver;
};
