#include "midi/MidiInPort.h"

#include <QDebug>

namespace {
const unsigned char kSysExStart = 0xF0;
}

MidiInPort::MidiInPort(MidiBackend& backend) : m_backend(backend) {}

MidiInPort::~MidiInPort()
{
    close();
}

bool MidiInPort::open(int deviceIndex, Receiver receiver, const QString& expectedDevice)
{
    if (isOpen())
        return true;
    {
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        m_receiver = std::move(receiver);
    }
    m_input = m_backend.openInput(
        deviceIndex, expectedDevice,
        [this](const unsigned char* data, std::size_t length) { deliver(data, length); });
    if (!m_input) {
        qWarning() << "midiInOpen error" << m_backend.lastError();
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        m_receiver = nullptr;
        return false;
    }
    qDebug() << "midiIn open sucess";
    return true;
}

void MidiInPort::close()
{
    if (!isOpen())
        return;
    {
        // Not held while the port is torn down: the driver's thread may be waiting for it.
        std::lock_guard<std::mutex> lock(m_receiverMutex);
        m_receiver = nullptr;
    }
    m_input.reset();
    qDebug() << "midiIn close ";
}

void MidiInPort::deliver(const unsigned char* data, std::size_t length)
{
    if (length == 0 || data[0] != kSysExStart)
        return;
    // The driver reuses its buffer for the next message: the receiver gets a copy.
    const QByteArray message(reinterpret_cast<const char*>(data), int(length));
    std::lock_guard<std::mutex> lock(m_receiverMutex);
    if (m_receiver)
        m_receiver(message);
}
