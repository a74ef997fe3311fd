// The log writer's page: a heading link and messages of any kind and any text, written as
// the file gets them (UTF-8), still parse as XML with one <div> per message, whose text is
// the message's line.
//
// Only the heading and the messages differ between pages. The header's fixed parts, the
// <head> with its styles and the <script> and <select> after the heading, are balanced
// elements: they are read once within a whole page, and each input's page is read without
// them, inside the same declaration, doctype and open elements as the real page.

#include "FuzzSupport.h"
#include "app/LogWriter.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace {

/// The input read front to back as pieces of text, each a length byte and up to that many
/// bytes; past the end every byte is 0 and every piece empty.
class Pieces
{
public:
    Pieces(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_position >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_position++]; }

    /// Any UTF-16 code units, lone surrogates included, as a QString may hold them.
    QString text()
    {
        const size_t length = std::min<size_t>(byte(), m_size - m_position);
        const QString piece(reinterpret_cast<const QChar*>(m_data + m_position), int(length / 2));
        m_position += length;
        return piece;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

bool hasXmlForbiddenCharacter(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Most characters are printable and below the surrogates; one comparison each.
        if (u - 0x20u < 0xD800u - 0x20u)
            continue;
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF ||
            c.isSurrogate())
            return true;
    }
    return false;
}

/// The header around its heading: what comes before it, what after it, and what is read
/// before it on each page (all before it but the <head>).
struct FixedParts
{
    QString before;
    QString after;
    QString readBefore;
};

/// Reads a page with the header's fixed parts whole and no messages.
void checkWholeHeader(const QString& header)
{
    QXmlStreamReader reader(QString(header + QLatin1String("\r\n</body></html>")).trimmed());
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
    Fuzz::check(!reader.hasError(), "the page's fixed parts are well-formed");
}

const FixedParts& fixedParts()
{
    static const FixedParts parts = [] {
        const QString header = LogWriter::buildPageHeader(QString());
        checkWholeHeader(header);
        const int headingStart = header.indexOf(QLatin1String("<h1>"));
        const int headingEnd = header.indexOf(QLatin1String("</h1>")) + 5;
        FixedParts built{header.left(headingStart), header.mid(headingEnd), {}};
        const int headStart = built.before.indexOf(QLatin1String("<head>"));
        const int headEnd = built.before.indexOf(QLatin1String("</head>\r\n")) + 9;
        built.readBefore = built.before;
        built.readBefore.remove(headStart, headEnd - headStart);
        return built;
    }();
    return parts;
}

/// The header's heading, which must be all that differs from the fixed parts.
QString headingOf(const QString& header)
{
    const FixedParts& parts = fixedParts();
    Fuzz::check(header.startsWith(parts.before) && header.endsWith(parts.after),
                "only the heading differs between pages");
    return header.mid(parts.before.size(),
                      header.size() - parts.before.size() - parts.after.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Pieces input(data, size);
    // Made once: a local time asks the C library for the zone on every construction.
    static const QDateTime time(QDate(2026, 3, 14), QTime(10, 15));
    const QString heading = headingOf(LogWriter::buildPageHeader(input.text()));
    QString page = fixedParts().readBefore;
    page.reserve(page.size() + heading.size() + 2 + int(size) * 4);
    page += heading;
    page += QLatin1String("\r\n");
    QStringList lines;
    while (!input.atEnd()) {
        const auto type = QtMsgType(input.byte() % 5);
        const QString line = LogWriter::plainLine(time, input.text());
        lines << line;
        page += LogWriter::element(type, line);
    }
    page += QLatin1String("</body></html>");
    QByteArray file = page.toUtf8();
    file.remove(0, file.indexOf("<?xml"));

    // One reader for the process, cleared for each page: a new one allocates its buffers
    // afresh, which cost more than reading a short page.
    static QXmlStreamReader reader;
    reader.clear();
    reader.addData(file);
    // Each <div> is compared with its line as it is read, rather than all kept for the end.
    int divs = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            reader.name() != QLatin1String("div"))
            continue;
        const QString text = reader.readElementText();
        if (reader.hasError())
            break;
        Fuzz::check(divs < lines.size(), "one <div> per message");
        const QString& line = lines.at(divs++);
        // XML reads a CR LF or a lone CR as LF. A line with characters XML forbids shows
        // them spelled out instead (looked for only when the text differs).
        QString expected = line;
        expected.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        Fuzz::check(text == expected || hasXmlForbiddenCharacter(line),
                    "a message shows as its line");
    }
    if (reader.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
    Fuzz::check(!reader.hasError(), "the page stays well-formed");
    Fuzz::check(divs == lines.size(), "one <div> per message");
    return 0;
}
