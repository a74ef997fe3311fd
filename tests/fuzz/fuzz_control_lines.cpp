// The simulator's control lines: any bytes, cut into reads anywhere. Every line the bytes
// complete gets exactly one answer, a line holding a NUL byte an error, and the handler sees
// a line's whole text.

#include "FuzzSupport.h"
#include "sim/ControlLineReader.h"

namespace {

struct Line
{
    QString text;
    bool holdsNul = false;
};

// The lines the whole input makes, as a reader of the whole stream sees them.
QList<Line> completeLines(const QByteArray& stream)
{
    QList<Line> lines;
    QList<QByteArray> pieces = stream.split('\n');
    pieces.removeLast(); // not ended by a line feed
    for (const QByteArray& piece : pieces) {
        Line line;
        line.holdsNul = piece.contains('\0');
        line.text = QString::fromUtf8(piece.constData(), piece.size()).trimmed();
        if (line.holdsNul || !line.text.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::Input input(data, size);
    QStringList handled;
    QStringList answers;
    QByteArray stream;
    ControlLineReader reader;
    const auto handler = [&handled](const QString& line) {
        handled << line;
        return QStringLiteral("ok %1").arg(handled.size());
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
    const QList<Line> lines = completeLines(stream);
    Fuzz::check(answers.size() == lines.size(), "one answer per line");
    int handledIndex = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).holdsNul) {
            Fuzz::check(answers.at(i).startsWith("error "), "a line holding NUL is an error");
            continue;
        }
        Fuzz::check(handledIndex < handled.size() && handled.at(handledIndex) == lines.at(i).text,
                    "the handler sees the line's whole text");
        Fuzz::check(answers.at(i) == QStringLiteral("ok %1").arg(++handledIndex),
                    "a line gets the handler's answer");
    }
    Fuzz::check(handledIndex == handled.size(), "the handler sees no other line");
    return 0;
}
