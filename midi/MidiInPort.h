#pragma once

#include "midi/MidiBackend.h"
#include "midi/SysExMessages.h"
#include "midi/SysExQueue.h"
#include "midi/ThreadWakeUp.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/// The controller's MIDI input: receives system-exclusive messages and hands each one, as its
/// own copy, to a receiver on the thread that owns the port (the GUI thread). Other messages
/// (notes, controllers, clock) never reach it. On the driver's thread, which may be JACK's
/// real-time process callback, a message is only copied into a preallocated queue and the
/// owner woken; nothing there allocates, locks or logs.
///
/// A message longer than the longest the controller sends (kLongestMessage) is dropped there
/// and reported on the owner's thread: it is an unfinished message glued to the next one, or
/// no controller's at all.
class MidiInPort
{
public:
    /// The longest message the controller sends: its configuration reply.
    static constexpr std::size_t kLongestMessage = SysExMessages::kImageSize;

    /// Called on the owner's thread with a copy of one system-exclusive message.
    using Receiver = std::function<void(const QByteArray& message)>;
    /// The same, with the time the message came off the driver (steady clock, nanoseconds
    /// since its epoch), for receivers that order messages against their own writes.
    using TimedReceiver = std::function<void(const QByteArray& message, qint64 arrivedAtNs)>;

    /// Lives on the thread whose event loop receives the messages.
    explicit MidiInPort(MidiBackend& backend);
    /// Closes the port if it is still open.
    ~MidiInPort();
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    /// Opens the input port at `deviceIndex` and starts receiving; true at once when already
    /// open. With `expectedDevice` given, fails when the port there belongs to another device.
    bool open(int deviceIndex, Receiver receiver, const QString& expectedDevice = QString());
    bool open(int deviceIndex, TimedReceiver receiver, const QString& expectedDevice = QString());
    /// Stops receiving and closes the port; nothing happens when it is closed. No receiver call
    /// starts after it returns, also not for messages received before.
    void close();
    bool isOpen() const { return m_input != nullptr; }

private:
    void deliver(const unsigned char* data, std::size_t length);
    void takeQueued();
    void reportDropped();

    MidiBackend& m_backend;
    std::unique_ptr<MidiBackend::Input> m_input;
    TimedReceiver m_receiver;
    SysExQueue m_queue;
    ThreadWakeUp m_wakeUp;
    // Written on the driver's thread, read and reset on the owner's.
    std::atomic<std::uint32_t> m_tooLong{0};
    std::atomic<std::size_t> m_tooLongBytes{0};
};
