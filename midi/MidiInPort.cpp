#include "midi/MidiInPort.h"

#include <QDebug>
#include <chrono>

namespace {
const unsigned char kSysExStart = 0xF0;
}

MidiInPort::MidiInPort(MidiBackend& backend)
    : m_backend(backend), m_wakeUp([this] { takeQueued(); })
{
}

MidiInPort::~MidiInPort()
{
    close();
}

bool MidiInPort::open(int deviceIndex, Receiver receiver, const QString& expectedDevice)
{
    return open(
        deviceIndex,
        [receiver = std::move(receiver)](const QByteArray& message, qint64) { receiver(message); },
        expectedDevice);
}

bool MidiInPort::open(int deviceIndex, TimedReceiver receiver, const QString& expectedDevice)
{
    if (isOpen())
        return true;
    if (!m_wakeUp.isValid()) {
        qWarning() << "midiInOpen error" << m_wakeUp.errorText();
        return false;
    }
    m_receiver = std::move(receiver);
    m_input = m_backend.openInput(
        deviceIndex, expectedDevice,
        [this](const unsigned char* data, std::size_t length) { deliver(data, length); });
    if (!m_input) {
        qWarning() << "midiInOpen error" << m_backend.lastError();
        m_receiver = nullptr;
        return false;
    }
    qDebug() << "midiIn open success";
    return true;
}

void MidiInPort::close()
{
    if (!isOpen())
        return;
    // Once the input is gone the driver calls deliver() no more; what it queued before is
    // dropped with it.
    m_input.reset();
    m_queue.discardAll();
    m_receiver = nullptr;
    qDebug() << "midiIn close ";
}

void MidiInPort::deliver(const unsigned char* data, std::size_t length)
{
    if (length == 0 || data[0] != kSysExStart)
        return;
    if (length > kLongestMessage) {
        m_tooLongBytes.store(length, std::memory_order_relaxed);
        m_tooLong.fetch_add(1, std::memory_order_relaxed);
        m_wakeUp.wake();
        return;
    }
    // The driver reuses its buffer for the next message: the queue takes a copy. A message
    // that finds no room is counted, and the wake-up has it reported. The steady clock is
    // read without a system call or a lock.
    const auto arrivedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    m_queue.push(data, length, arrivedAt.count());
    m_wakeUp.wake();
}

void MidiInPort::takeQueued()
{
    // The receiver may close the port; then the rest stays unread.
    while (isOpen()) {
        QByteArray message;
        std::int64_t arrivedAt = 0;
        if (!m_queue.pop(&message, &arrivedAt))
            break;
        m_receiver(message, arrivedAt);
    }
    reportDropped();
}

void MidiInPort::reportDropped()
{
    const std::uint32_t tooLong = m_tooLong.exchange(0, std::memory_order_relaxed);
    if (tooLong > 0) {
        QString line = QStringLiteral("MIDI input: dropped a system-exclusive message of %1 "
                                      "bytes, longer than the %2 bytes the controller sends at "
                                      "most")
                           .arg(m_tooLongBytes.load(std::memory_order_relaxed))
                           .arg(kLongestMessage);
        if (tooLong > 1)
            line += QStringLiteral(" (and %1 more before it)").arg(tooLong - 1);
        qWarning().noquote() << line;
    }
    const std::uint32_t dropped = m_queue.takeDropped();
    if (dropped > 0)
        qWarning() << "MIDI input:" << dropped
                   << "system-exclusive messages dropped, the receive queue was full";
}
