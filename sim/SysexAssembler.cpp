#include "sim/SysexAssembler.h"

namespace {

constexpr char sysexStart = char(0xF0);
constexpr char sysexEnd = char(0xF7);

bool isRealTime(quint8 byte)
{
    return byte >= 0xF8;
}

bool isStatus(quint8 byte)
{
    return byte & 0x80;
}

} // namespace

QList<QByteArray> SysexAssembler::feed(const QByteArray& bytes)
{
    QList<QByteArray> complete;
    for (const char byte : bytes) {
        const auto value = static_cast<quint8>(byte);
        if (byte == sysexStart) {
            m_pending = QByteArray(1, sysexStart);
            m_inside = true;
            m_overflow = false;
        } else if (!m_inside || isRealTime(value)) {
            continue;
        } else if (byte == sysexEnd) {
            if (!m_overflow)
                complete << m_pending + sysexEnd;
            reset();
        } else if (isStatus(value)) {
            reset();
        } else if (m_overflow) {
            continue;
        } else if (m_pending.size() < maxLength - 1) {
            m_pending += byte;
        } else {
            m_overflow = true;
            m_pending.clear();
        }
    }
    return complete;
}

void SysexAssembler::reset()
{
    m_pending.clear();
    m_inside = false;
    m_overflow = false;
}
