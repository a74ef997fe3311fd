#include "app/LogWriter.h"

#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>

namespace {

const char* const s_headerStart = R"html(
<?xml version="1.0" encoding="utf-8" standalone="yes"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<title>Pellam log file</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<style type="text/css" id="logCss">
body { background: #18242b; color: #afc6d1; margin-left: 20px; margin-right: 20px; font-size: 14px; font-family: Arial, sans-serif, sans; }
a { text-decoration: none; }
a:link { color: #a0b2bb; }
a:active { color: #f59504; }
a:visited { color: #adc7d4; }
a:hover { color: #e49115; }
h1 { text-align: center; }
h2 { color: #ebe5e5; }
.d, .i, .w, .c, .f { padding: 3px; overflow: auto; }
.d { background-color: #0f1011; color: #a8c1ce; }
.i { background-color: #294453; color: #a8c1ce; }
.w { background-color: #7993a0; color: #1b2329; }
.c { background-color: #ff952b; color: #1d2930; }
.f { background-color: #fc0808; color: #19242b; }
</style>
</head>
<body>
)html";

const char* const s_headerEnd = R"html(
<script type="text/javascript">
//<![CDATA[
function objHide(obj) { obj.style.display = "none"; }
function objShow(obj) { obj.style.display = "block"; }
function selectType() {
    var select = document.getElementById("typeSelect");
    var chosen = select.options[select.selectedIndex].value;
    var classes = ["d", "i", "w", "c", "f"];
    for (var c = 0; c < classes.length; c++) {
        var elements = document.getElementsByClassName(classes[c]);
        var show = chosen == "a" || chosen == classes[c];
        for (var e = 0; e < elements.length; e++) {
            if (show)
                objShow(elements[e]);
            else
                objHide(elements[e]);
        }
    }
}
//]]>
</script>
<select id="typeSelect" onchange="selectType()">
<option value="a" selected="selected">All</option>
<option value="d">Debug</option>
<option value="i">Info</option>
<option value="w">Warning</option>
<option value="c">Critical</option>
<option value="f">Fatal</option>
</select>)html";

const char* const s_endOfLine = "\r\n";
const int s_reopenThreshold = 512;

/// Set by install() before the handler goes in, read by the handlers afterwards. Never
/// destroyed, so messages logged while the process tears down its statics still find it.
struct Configuration
{
    QString dataLocation;
    QString folder;
    int maxFiles = 0;
    QString header;
    LogWriter::Clock clock;
};

Configuration& configuration()
{
    static auto* value = new Configuration;
    return *value;
}

/// The kept-open file; never destroyed for the same reason (every element is flushed).
struct OpenFile
{
    QMutex mutex;
    QFile file;
    qint64 written = 0;
};

OpenFile& openFile()
{
    static auto* value = new OpenFile;
    return *value;
}

QMutex& perMessageMutex()
{
    static auto* value = new QMutex;
    return *value;
}

// A failing file operation may itself log a warning; that message must not try to take the
// mutex its own thread already holds.
thread_local bool t_writing = false;

class WritingScope
{
public:
    WritingScope() { t_writing = true; }
    ~WritingScope() { t_writing = false; }
};

QDateTime currentTime()
{
    const LogWriter::Clock& clock = configuration().clock;
    return clock ? clock() : QDateTime::currentDateTime();
}

void mirror(const QString& plainLine)
{
    // One write, so lines from different threads never run into each other.
    const QByteArray bytes = plainLine.toUtf8() + s_endOfLine;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

/// Appends UTF-8 text and hands it to the system at once, so a crash loses nothing.
void writeText(QFile& file, const QString& text)
{
    file.write(text.toUtf8());
    file.flush();
}

/// Opens the file for appending; a new (or empty) file gets the page header first.
bool openForAppend(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (file.size() == 0)
        writeText(file, configuration().header + QLatin1String(s_endOfLine));
    return true;
}

void writeKeptOpen(const QString& path, const QString& element)
{
    OpenFile& state = openFile();
    QMutexLocker locker(&state.mutex);
    if (state.file.fileName() != path || !state.file.isOpen()) {
        state.file.close();
        state.file.setFileName(path);
        openForAppend(state.file);
    }
    if (state.file.isOpen())
        writeText(state.file, element);
    state.written += element.size();
    if (state.written >= s_reopenThreshold) {
        state.file.close();
        openForAppend(state.file);
    }
}

void writePerMessage(const QString& path, const QString& element)
{
    QMutexLocker locker(&perMessageMutex());
    QFile file(path);
    if (openForAppend(file))
        writeText(file, element);
}

void trimFolder(const QString& folder, int maxFiles)
{
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    while (names.size() > maxFiles)
        dir.remove(names.takeFirst());
}

bool isXmlForbidden(char16_t code)
{
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE ||
           code == 0xFFFF;
}

/// What the page shows for a character of a message: its HTML escape, or for a character an
/// XML page cannot hold a visible escape such as "\u001b" (XML 1.0 allows neither it nor a
/// reference to it: &#x7; is as ill-formed as the character itself); empty for the character
/// itself.
QLatin1String escapeOf(char16_t code, char (&spelled)[7])
{
    // Letters and everything else above '>' but U+FFFE and U+FFFF stand as they are.
    if (code > '>' && code < 0xFFFE)
        return QLatin1String();
    switch (code) {
    case '<':
        return QLatin1String("&lt;");
    case '>':
        return QLatin1String("&gt;");
    case '&':
        return QLatin1String("&amp;");
    case '"':
        return QLatin1String("&quot;");
    default:
        break;
    }
    if (!isXmlForbidden(code))
        return QLatin1String();
    static const char digits[] = "0123456789abcdef";
    spelled[0] = '\\';
    spelled[1] = 'u';
    for (int i = 0; i < 4; ++i)
        spelled[2 + i] = digits[(code >> (12 - 4 * i)) & 0xF];
    return QLatin1String(spelled, 6);
}

/// Appends the text HTML-escaped, with the characters XML forbids spelled out; one pass that
/// copies the runs between escapes whole, since the handler does this for every message.
void appendEscaped(QString& out, const QString& text)
{
    const QChar* const begin = text.constData();
    const int size = text.size();
    int runStart = 0;
    char spelled[7] = {};
    for (int i = 0; i < size; ++i) {
        // The common case, everything from '?' to U+FFFD, in one comparison.
        if (char16_t(begin[i].unicode() - u'?') < char16_t(0xFFFE - u'?'))
            continue;
        const QLatin1String escape = escapeOf(begin[i].unicode(), spelled);
        if (escape.isEmpty())
            continue;
        out.append(begin + runStart, i - runStart);
        out.append(escape);
        runStart = i + 1;
    }
    out.append(begin + runStart, size - runStart);
}

/// The text of a time, in the plain line's format. Messages come in bursts within one
/// second, and formatting a date through the locale costs more than the rest of the line, so
/// the text of the last second asked for is kept. Never destroyed, like the configuration.
QString timeText(const QDateTime& time)
{
    struct LastTime
    {
        QMutex mutex;
        QDate date;
        int second = -1;
        QString text;
    };
    static auto* last = new LastTime;
    const QDate date = time.date();
    const QTime clock = time.time();
    const int second = clock.isValid() ? clock.msecsSinceStartOfDay() / 1000 : -1;
    {
        QMutexLocker locker(&last->mutex);
        if (second >= 0 && date.isValid() && date == last->date && second == last->second)
            return last->text;
    }
    // Formatted outside the lock: a message the formatting logs comes back here.
    const QString text = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QMutexLocker locker(&last->mutex);
    last->date = date;
    last->second = second;
    last->text = text;
    return text;
}

/// The page is read on Windows too: every line ends in CR LF like the elements do.
QString withCrLf(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String(s_endOfLine));
}

using Writer = void (*)(const QString& path, const QString& element);

void handle(Writer write, QtMsgType type, const QString& message)
{
    const QDateTime now = currentTime();
    const QString line = LogWriter::plainLine(now, message);
    if (!t_writing) {
        WritingScope scope;
        write(LogWriter::filePath(now), LogWriter::element(type, line));
    }
    mirror(line);
}

} // namespace

void LogWriter::install(const QString& folderName, int maxFiles, bool keepOpen)
{
    Configuration& config = configuration();
    const QString base =
        config.dataLocation.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            : config.dataLocation;
    config.folder = base + QLatin1Char('/') + folderName;
    config.maxFiles = maxFiles;
    config.header = buildPageHeader(AppSettings().link(QStringLiteral("LogHeading")).toString());
    QDir().mkpath(config.folder);
    trimFolder(config.folder, config.maxFiles);
    // Installed last, so that no message can arrive before the folder is known.
    qInstallMessageHandler(keepOpen ? logHandlerKeepOpen : logHandlerPerMessage);
}

void LogWriter::logHandlerKeepOpen(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message)
{
    Q_UNUSED(context)
    handle(writeKeptOpen, type, message);
}

void LogWriter::logHandlerPerMessage(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message)
{
    Q_UNUSED(context)
    handle(writePerMessage, type, message);
}

QString LogWriter::classLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("d");
    case QtInfoMsg:
        return QStringLiteral("i");
    case QtWarningMsg:
        return QStringLiteral("w");
    case QtCriticalMsg:
        return QStringLiteral("c");
    case QtFatalMsg:
        return QStringLiteral("f");
    }
    return QStringLiteral("d");
}

QString LogWriter::plainLine(const QDateTime& time, const QString& message)
{
    const QString timeOfLine = timeText(time);
    QString line;
    line.reserve(timeOfLine.size() + 1 + message.size());
    line += timeOfLine;
    line += QLatin1Char(' ');
    line += message;
    return line;
}

QString LogWriter::element(QtMsgType type, const QString& plainLine)
{
    QString out;
    out.reserve(plainLine.size() + 32);
    out += QLatin1String("<div class=\"");
    out += classLetter(type);
    out += QLatin1String("\">");
    appendEscaped(out, plainLine);
    out += QLatin1String("</div>\r\n");
    return out;
}

QString LogWriter::filePath(const QDateTime& time)
{
    return QStringLiteral("%1/%2_log.html")
        .arg(configuration().folder, time.toString(QStringLiteral("yyyy-MM-dd_hh")));
}

QString LogWriter::pageHeader()
{
    return configuration().header;
}

QString LogWriter::buildPageHeader(const QString& headingLink)
{
    const QString title = QStringLiteral("Dravik Tablet Logger");
    const QString heading =
        headingLink.isEmpty()
            ? title
            : QStringLiteral("<a href=\"%1\">%2</a>")
                  .arg(QUrl(headingLink).toString(QUrl::FullyEncoded).toHtmlEscaped(), title);
    // Only the heading differs between pages; the fixed parts are converted once.
    static const QString start = withCrLf(QString::fromUtf8(s_headerStart));
    static const QString end = withCrLf(QString::fromUtf8(s_headerEnd));
    const QString headingLine = withCrLf(QLatin1String("<h1>") + heading + QLatin1String("</h1>"));
    QString header;
    header.reserve(start.size() + headingLine.size() + end.size());
    header += start;
    header += headingLine;
    header += end;
    return header;
}

QString LogWriter::logFolder()
{
    return configuration().folder;
}

void LogWriter::setClock(Clock clock)
{
    configuration().clock = std::move(clock);
}

void LogWriter::setDataLocation(const QString& path)
{
    configuration().dataLocation = path;
}

void LogWriter::closeFile()
{
    OpenFile& state = openFile();
    QMutexLocker locker(&state.mutex);
    state.file.close();
    state.file.setFileName(QString());
    state.written = 0;
}

void installLogHandler(const QString& folderName, int maxFiles, bool keepOpen)
{
    LogWriter::install(folderName, maxFiles, keepOpen);
}
