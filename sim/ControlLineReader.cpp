/*
 * Collects bytes in m_pending until a newline completes a line, then answers it through the given
 * callbacks. What follows the last newline waits for the next call: "ab\ncd" answers "ab" and
 * keeps "cd".
 */
#include "sim/ControlLineReader.h"

#include <cstring>

void ControlLineReader::feed(const QByteArray& bytes, const Handler& handler, const Answer& answer)
{
    m_pending += bytes;
    int start = 0;
    int end;
    while ((end = m_pending.indexOf('\n', start)) >= 0) {
        if (m_skippingLongLine)
            m_skippingLongLine = false;
        else
            answerLine(m_pending.constData() + start, end - start, handler, answer);
        start = end + 1;
    }
    m_pending.remove(0, start);
    // Still skipping here means that no newline came, so all these bytes belong to the line
    // already refused. A rest of exactly 65536 bytes is kept; one more brings the error.
    if (m_skippingLongLine) {
        m_pending.clear();
    } else if (m_pending.size() > maxLineLength) {
        m_pending.clear();
        m_skippingLongLine = true;
        answer(QStringLiteral("error line too long"));
    }
}

void ControlLineReader::answerLine(const char* line, int length, const Handler& handler,
                                   const Answer& answer)
{
    if (std::memchr(line, '\0', size_t(length))) {
        answer(QStringLiteral("error the line holds a NUL byte"));
        return;
    }
    // With its size given, the conversion does not stop at a zero byte.
    const QString text = QString::fromUtf8(line, length).trimmed();
    // Trimming also removes the carriage return of a CRLF line end.
    if (!text.isEmpty())
        answer(handler(text));
}
