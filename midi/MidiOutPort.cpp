/*
 * Holds at most one opened output, and whether m_output is set is the open state the methods test.
 * Opening again while open keeps the current port and ignores the new index, so changing devices
 * takes a close() first.
 */
#include "midi/MidiOutPort.h"

#include <QDebug>

MidiOutPort::MidiOutPort(MidiBackend& backend) : m_backend(backend) {}

MidiOutPort::~MidiOutPort()
{
    close();
}

bool MidiOutPort::open(int deviceIndex, const QString& expectedDevice)
{
    if (isOpen())
        return true;
    m_output = m_backend.openOutput(deviceIndex, expectedDevice);
    if (!m_output) {
        qWarning() << "midiOutOpen error" << m_backend.lastError();
        return false;
    }
    qDebug() << "midiOutOpen success";
    return true;
}

void MidiOutPort::close()
{
    if (!isOpen())
        return;
    m_output.reset();
    qDebug() << "midiOut close";
}

bool MidiOutPort::sendLong(const char* data, int length)
{
    // The length is checked before the cast, which would turn a negative int into a huge size.
    if (!isOpen() || !data || length <= 0)
        return false;
    if (!m_output->send(reinterpret_cast<const unsigned char*>(data), std::size_t(length))) {
        qWarning() << "midiOutLongMsg error" << m_output->lastError();
        return false;
    }
    return true;
}
