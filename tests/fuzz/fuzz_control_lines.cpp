// The simulator's control lines: any bytes, cut into reads anywhere. Every line the bytes
// complete gets exactly one answer, a line holding a NUL byte an error, and the handler sees
// a line's whole text.

#include "FuzzSupport.h"
#include "sim/ControlLineReader.h"

#include <QStringList>
#include <QVector>
#include <cstring>

namespace {

// "ok 1", "ok 2", ... made once each: formatting them for every line would cost more than
// reading the line.
const QString& okAnswer(int number)
{
    static QVector<QString> answers;
    while (answers.size() < number)
        answers << QStringLiteral("ok %1").arg(answers.size() + 1);
    return answers.at(number - 1);
}

class AnswerReader
{
public:
    explicit AnswerReader(const QStringList& answers) : m_answers(answers) {}

    const QString& next()
    {
        Fuzz::check(m_next < m_answers.size(), "one answer per line");
        return m_answers.at(m_next++);
    }

    bool allRead() const { return m_next == m_answers.size(); }

private:
    const QStringList& m_answers;
    int m_next = 0;
};

// The lines of the whole stream, as a reader of it in one piece sees them, against what the
// handler and the answers saw.
void checkLines(const QByteArray& stream, const QStringList& handled, const QStringList& answers)
{
    AnswerReader answer(answers);
    int handledIndex = 0;
    int start = 0;
    int end;
    while ((end = stream.indexOf('\n', start)) >= 0) {
        const char* line = stream.constData() + start;
        const int length = end - start;
        start = end + 1;
        if (std::memchr(line, '\0', size_t(length))) {
            Fuzz::check(answer.next().startsWith("error "), "a line holding NUL is an error");
            continue;
        }
        const QString text = QString::fromUtf8(line, length).trimmed();
        if (text.isEmpty())
            continue;
        Fuzz::check(handledIndex < handled.size() && handled.at(handledIndex) == text,
                    "the handler sees the line's whole text");
        Fuzz::check(answer.next() == okAnswer(++handledIndex), "a line gets the handler's answer");
    }
    // What follows the last line feed is no line yet.
    Fuzz::check(answer.allRead(), "one answer per line");
    Fuzz::check(handledIndex == handled.size(), "the handler sees no other line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::Input input(data, size);
    QStringList handled;
    QStringList answers;
    QByteArray stream;
    stream.reserve(int(size));
    ControlLineReader reader;
    const auto handler = [&handled](const QString& line) {
        handled << line;
        return okAnswer(handled.size());
    };
    const auto answer = [&answers](const QString& text) {
        answers << text;
    };
    while (!input.atEnd()) {
        const QByteArray read = input.bytes(input.byte() % 64 + 1);
        stream += read;
        reader.feed(read, handler, answer);
    }
    // The input is far below the longest line, so every answer is for a line.
    checkLines(stream, handled, answers);
    return 0;
}
