#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

/// Cuts the bytes of one control connection into lines and gives every line exactly one
/// answer: the handler's for a line of text, an error for a line holding a NUL byte (the
/// text after it would otherwise be lost without a word) or one longer than maxLineLength.
/// Blank lines get none.
class ControlLineReader
{
public:
    static constexpr int maxLineLength = 64 * 1024;

    using Handler = std::function<QString(const QString& line)>;
    using Answer = std::function<void(const QString& answer)>;

    /// Takes the bytes that arrived and answers every line they complete.
    void feed(const QByteArray& bytes, const Handler& handler, const Answer& answer);

private:
    /// The `length` bytes at `line`, read where they arrived rather than copied out.
    void answerLine(const char* line, int length, const Handler& handler, const Answer& answer);

    QByteArray m_pending;
    // The rest of a line already answered as too long is dropped up to its end.
    bool m_skippingLongLine = false;
};
