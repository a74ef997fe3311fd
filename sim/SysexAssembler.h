#pragma once

#include <QByteArray>
#include <QList>

/// Joins the bytes of incoming MIDI events into whole system-exclusive messages. A sender may
/// deliver one message in several events (ALSA bridges cut them into 256-byte pieces), so a
/// message is complete only at its F7. Real-time bytes inside a message are skipped; any other
/// status byte abandons the message, as MIDI prescribes.
class SysexAssembler
{
public:
    /// Longest message kept; anything longer is dropped whole rather than truncated.
    static constexpr int maxLength = 64 * 1024;

    SysexAssembler();

    /// Feeds the bytes of one event and returns the messages they complete, F0 to F7 each.
    QList<QByteArray> feed(const QByteArray& bytes);

    /// Forgets a message in progress (the port went away).
    void reset();

private:
    /// Keeps the data bytes from `run` up to the next status byte; returns where they end.
    const char* keepData(const char* run, const char* end);
    /// A status byte, or a data byte outside any message.
    void takeByte(quint8 byte, QList<QByteArray>* complete);

    QByteArray m_pending;
    bool m_inside = false;
    bool m_overflow = false;
};
