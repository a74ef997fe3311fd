#pragma once

#include "midi/MidiBackend.h"

#include <QString>
#include <memory>

/// The controller's MIDI output: writes whole system-exclusive messages.
class MidiOutPort
{
public:
    explicit MidiOutPort(MidiBackend& backend);
    /// Closes the port if it is still open.
    ~MidiOutPort();
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    /// Opens the output port at `deviceIndex`; true at once when already open. With
    /// `expectedDevice` given, fails when the port there belongs to another device.
    bool open(int deviceIndex, const QString& expectedDevice = QString());
    /// Closes the port; nothing happens when it is closed.
    void close();
    bool isOpen() const { return m_output != nullptr; }

    /// Writes one message whole; false when the port is closed or the write failed. The bytes
    /// may be discarded as soon as it returns.
    bool sendLong(const char* data, int length);

private:
    MidiBackend& m_backend;
    std::unique_ptr<MidiBackend::Output> m_output;
};
