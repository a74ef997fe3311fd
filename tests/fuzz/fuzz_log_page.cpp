// The log writer's page: a heading link and messages of any kind and any text, written as
// the file gets them (UTF-8), still parse as XML with one <div> per message, whose text is
// the message's line.

#include "FuzzSupport.h"
#include "app/LogWriter.h"

#include <QXmlStreamReader>

namespace {

// Any UTF-16 code units, lone surrogates included, as a QString may hold them.
QString textOf(const QByteArray& bytes)
{
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

bool hasXmlForbiddenCharacter(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF ||
            c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::Input input(data, size);
    const QDateTime time(QDate(2026, 3, 14), QTime(10, 15));
    QString page = LogWriter::buildPageHeader(textOf(input.bytes(input.byte()))) + "\r\n";
    QStringList lines;
    while (!input.atEnd()) {
        const auto type = QtMsgType(input.byte() % 5);
        const QString line = LogWriter::plainLine(time, textOf(input.bytes(input.byte())));
        lines << line;
        page += LogWriter::element(type, line);
    }
    const QByteArray file = page.toUtf8();

    QXmlStreamReader reader(file.mid(file.indexOf("<?xml")) + "</body></html>");
    QStringList divs;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name() == QLatin1String("div"))
            divs << reader.readElementText();
    }
    if (reader.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
    Fuzz::check(!reader.hasError(), "the page stays well-formed");
    Fuzz::check(divs.size() == lines.size(), "one <div> per message");
    for (int i = 0; i < lines.size(); ++i) {
        // XML reads a CR LF or a lone CR as LF.
        QString expected = lines.at(i);
        expected.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
        if (!hasXmlForbiddenCharacter(lines.at(i)))
            Fuzz::check(divs.at(i) == expected, "a message shows as its line");
    }
    return 0;
}
