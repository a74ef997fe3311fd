#include "sim/SysexAssembler.h"

#include <algorithm>

namespace {

constexpr quint8 sysexStart = 0xF0;
constexpr quint8 sysexEnd = 0xF7;
// A configuration write with room to spare.
constexpr int initialRoom = 1024;

bool isRealTime(quint8 byte)
{
    return byte >= 0xF8;
}

bool isStatus(quint8 byte)
{
    return byte & 0x80;
}

} // namespace

// A reserved buffer keeps its room when it is emptied, so the messages that follow are
// collected without growing it again.
SysexAssembler::SysexAssembler()
{
    m_pending.reserve(initialRoom);
}

QList<QByteArray> SysexAssembler::feed(const QByteArray& bytes)
{
    QList<QByteArray> complete;
    const char* next = bytes.constBegin();
    const char* const end = bytes.constEnd();
    while (next != end) {
        if (m_inside && !isStatus(static_cast<quint8>(*next))) {
            next = keepData(next, end);
        } else {
            takeByte(static_cast<quint8>(*next), &complete);
            ++next;
        }
    }
    return complete;
}

// The data bytes up to the next status byte join the message in one piece.
const char* SysexAssembler::keepData(const char* run, const char* end)
{
    const char* const runEnd =
        std::find_if(run, end, [](char byte) { return isStatus(static_cast<quint8>(byte)); });
    if (m_overflow)
        return runEnd;
    const auto length = int(runEnd - run);
    if (qint64(m_pending.size()) + length < maxLength) {
        m_pending.append(run, length);
    } else {
        m_overflow = true;
        m_pending.resize(0);
    }
    return runEnd;
}

void SysexAssembler::takeByte(quint8 byte, QList<QByteArray>* complete)
{
    if (byte == sysexStart) {
        m_pending.resize(1);
        m_pending[0] = char(sysexStart);
        m_inside = true;
        m_overflow = false;
    } else if (!m_inside || isRealTime(byte)) {
        return;
    } else if (byte == sysexEnd) {
        if (!m_overflow)
            *complete << m_pending + char(sysexEnd);
        reset();
    } else {
        // Any other status byte abandons the message; a data byte outside one is dropped.
        reset();
    }
}

void SysexAssembler::reset()
{
    m_pending.resize(0);
    m_inside = false;
    m_overflow = false;
}
