/*
 * Tests LogWriter as a Qt message handler that writes each message as an HTML element into a file
 * per hour and mirrors it as plain text to standard error. The clock is replaced by s_now, so a
 * test decides the hour and the exact text of a line. init() gives each test its own settings file
 * and data folder and closes the log file; cleanup() restores the message handler. Tests install
 * the writer first, then capture standard error, log through Qt and compare the complete file
 * contents.
 */
#include "app/AppSettings.h"
#include "app/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <unistd.h>

// Allows the message type to be a column of a test table.
Q_DECLARE_METATYPE(QtMsgType)

namespace {

// The time that LogWriter's clock reports. Tests move it by assignment; it stays fixed while the
// writer threads run.
QDateTime s_now;

QDateTime at(const QString& time)
{
    return QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A missing file gives a marker instead of empty content, so a failed comparison shows which of
// the two it was.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The page header ends without a line break; the writer adds one before the first element.
QByteArray header()
{
    return LogWriter::pageHeader().toUtf8() + "\r\n";
}

// Builds the expected bytes with LogWriter's own functions. Tests using it check which elements
// are written and where; the literal markup is checked in classLetterPerKind().
QByteArray element(QtMsgType type, const QString& time, const QString& message)
{
    return LogWriter::element(type, LogWriter::plainLine(at(time), message)).toUtf8();
}

/// Sends file descriptor 2 into a temporary file while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        // The file needs to be open before its descriptor can be taken for the redirection.
        m_file.open();
        // Pushes out text that was buffered earlier, so that it reaches the old target and not the
        // capture.
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture and returns what was collected; later output goes to the original standard
    // error again.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Runs from text() and again from the destructor; the second call must not touch
        // descriptors that are already closed.
        if (m_saved < 0)
            return;
        // Buffered text still belongs to the capture, so it is flushed before the descriptor is
        // switched back.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Logs 1000 messages, each identified by thread and number, so that a lost or doubled one can be
// noticed afterwards.
class Writer : public QThread
{
public:
    explicit Writer(int id) : m_id(id) {}
    void run() override
    {
        for (int i = 0; i < 1000; ++i)
            qDebug("thread %d message %d", m_id, i);
    }

private:
    int m_id;
};

} // namespace

class tst_LogWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstMessageWritesHeaderThenOnlyElements_data();
    void firstMessageWritesHeaderThenOnlyElements();
    void newHourStartsNewFile();
    void classLetterPerKind_data();
    void classLetterPerKind();
    void lineShowsTheTimeOfItsMessage_data();
    void lineShowsTheTimeOfItsMessage();
    void markupIsEscapedInFileButPlainInMirror();
    void forbiddenCharactersShowAsEscapes_data();
    void forbiddenCharactersShowAsEscapes();
    void installTrimsLowestNames_data();
    void installTrimsLowestNames();
    void restartInSameHourAppendsWithoutHeader();
    void concurrentWritersLeaveWholeElements();
    void unusableFolderStillMirrors();
    void headerCarriesPageAndSettingsLink_data();
    void headerCarriesPageAndSettingsLink();

private:
    void install(bool keepOpen = true);
    QString fileAt(const QString& time) const { return LogWriter::filePath(at(time)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The handler found in place before a test, which cleanup() puts back.
    QtMessageHandler m_testHandler = nullptr;
};

void tst_LogWriter::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LogWriter::setClock([] { return s_now; });
}

void tst_LogWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    AppSettings::setFilePath(m_dir->filePath(QStringLiteral("settings.ini")));
    LogWriter::setDataLocation(m_dir->filePath(QStringLiteral("data")));
    // Lets go of a file that an earlier test may have left open in its own folder.
    LogWriter::closeFile();
    s_now = at(QStringLiteral("2026-03-14 10:15:00"));
    // Qt reveals the current handler only as the return value of installing another. This line
    // removes it for a moment to learn it, and the next one puts it back.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void tst_LogWriter::cleanup()
{
    // The log handler is taken out before the file is closed, so that a message arriving in
    // between does not go to the log.
    qInstallMessageHandler(m_testHandler);
    LogWriter::closeFile();
}

void tst_LogWriter::install(bool keepOpen)
{
    // Keeps at most 1024 files in the folder "Log" below the data location.
    LogWriter::install(QStringLiteral("Log"), 1024, keepOpen);
}

void tst_LogWriter::firstMessageWritesHeaderThenOnlyElements_data()
{
    QTest::addColumn<bool>("keepOpen");
    QTest::newRow("kept open") << true;
    QTest::newRow("opened per message") << false;
}

void tst_LogWriter::firstMessageWritesHeaderThenOnlyElements()
{
    QFETCH(bool, keepOpen);
    install(keepOpen);
    // Keeps the mirrored lines out of the test's own output.
    StderrCapture quiet;
    qDebug("first");
    const QString path = fileAt(QStringLiteral("2026-03-14 10:15:00"));
    // The name holds the date and the hour but no minutes, which is why one file collects a whole
    // hour.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("2026-03-14_10_log.html"));
    const QByteArray first = element(QtDebugMsg, QStringLiteral("2026-03-14 10:15:00"), "first");
    QCOMPARE(readFile(path), header() + first);

    // Seven seconds later in the same hour: the same file grows, and the header must not be
    // written again.
    s_now = at(QStringLiteral("2026-03-14 10:15:07"));
    qInfo("second");
    QCOMPARE(readFile(path),
             header() + first +
                 element(QtInfoMsg, QStringLiteral("2026-03-14 10:15:07"), "second"));
}

void tst_LogWriter::newHourStartsNewFile()
{
    install();
    StderrCapture quiet;
    // One second before the hour changes; the next message falls exactly on the new hour.
    s_now = at(QStringLiteral("2026-03-14 10:59:59"));
    qDebug("before");
    s_now = at(QStringLiteral("2026-03-14 11:00:00"));
    qDebug("after");
    const QString before = fileAt(QStringLiteral("2026-03-14 10:59:59"));
    const QString after = fileAt(QStringLiteral("2026-03-14 11:00:00"));
    QVERIFY(before != after);
    QCOMPARE(readFile(before),
             header() + element(QtDebugMsg, QStringLiteral("2026-03-14 10:59:59"), "before"));
    // The second file starts with a header of its own and holds nothing from the hour before.
    QCOMPARE(readFile(after),
             header() + element(QtDebugMsg, QStringLiteral("2026-03-14 11:00:00"), "after"));
}

void tst_LogWriter::classLetterPerKind_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("letter");
    QTest::newRow("debug") << QtDebugMsg << "d";
    QTest::newRow("info") << QtInfoMsg << "i";
    QTest::newRow("warning") << QtWarningMsg << "w";
    QTest::newRow("critical") << QtCriticalMsg << "c";
    QTest::newRow("fatal") << QtFatalMsg << "f";
}

void tst_LogWriter::classLetterPerKind()
{
    QFETCH(QtMsgType, type);
    QFETCH(QString, letter);
    install();
    StderrCapture quiet;
    // Called directly: through qFatal the process would end after the handler returns.
    LogWriter::logHandlerKeepOpen(type, QMessageLogContext(), QStringLiteral("kind"));
    // Spelled out literally, since the class letter and the surrounding markup are what this test
    // is about.
    QCOMPARE(readFile(fileAt(QStringLiteral("2026-03-14 10:15:00"))),
             header() + "<div class=\"" + letter.toLatin1() +
                 "\">2026-03-14 10:15:00 kind</div>\r\n");
}

void tst_LogWriter::lineShowsTheTimeOfItsMessage_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::newRow("next second") << QStringList{"2026-03-14 10:15:00", "2026-03-14 10:15:01"};
    // The time of day is equal in all three, so a time text reused without looking at the date
    // would be wrong. The last entry also steps back a day.
    QTest::newRow("same time next day")
        << QStringList{"2026-03-14 10:15:00", "2026-03-15 10:15:00", "2026-03-14 10:15:00"};
    QTest::newRow("next hour") << QStringList{"2026-03-14 10:15:00", "2026-03-14 11:15:00"};
    QTest::newRow("same second") << QStringList{"2026-03-14 10:15:00", "2026-03-14 10:15:00"};
}

void tst_LogWriter::lineShowsTheTimeOfItsMessage()
{
    QFETCH(QStringList, times);
    for (const QString& time : qAsConst(times))
        QCOMPARE(LogWriter::plainLine(at(time), QStringLiteral("message")), time + " message");
    // Within a second the time shows as the second's.
    const QDateTime later = at(times.last()).addMSecs(999);
    QCOMPARE(LogWriter::plainLine(later, QStringLiteral("message")), times.last() + " message");
}

void tst_LogWriter::markupIsEscapedInFileButPlainInMirror()
{
    install();
    const QString message = QStringLiteral("if a < b && c > d say \"<script>\"");
    StderrCapture mirror;
    qWarning("%s", qPrintable(message));
    // The mirror gets the message unescaped, with the same time stamp and line ending.
    QCOMPARE(mirror.text(), "2026-03-14 10:15:00 " + message.toUtf8() + "\r\n");
    QCOMPARE(readFile(fileAt(QStringLiteral("2026-03-14 10:15:00"))),
             header() + "<div class=\"w\">2026-03-14 10:15:00 if a &lt; b &amp;&amp; c &gt; d say "
                        "&quot;&lt;script&gt;&quot;</div>\r\n");
}

void tst_LogWriter::forbiddenCharactersShowAsEscapes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The literal is split because a hex escape takes in the hex digits after it: "\x01b" would be
    // one character, 0x1b. The null is added as a QChar, since it would end the C string.
    QTest::newRow("bell, escape, null") << QString("a\x01"
                                                   "b\x1b"
                                                   "c") +
                                               QChar(0) + "d"
                                        << "a\\u0001b\\u001bc\\u0000d";
    // 0x1f is the last control character, and the blank right after it, 0x20, must stay as it is.
    QTest::newRow("last control, then blank") << "\x1f end"
                                              << "\\u001f end";
    QTest::newRow("tab and line feed stay") << "a\tb\nc"
                                            << "a\tb\nc";
    QTest::newRow("inside markup") << "<b>\x07</b>"
                                   << "<b>\\u0007</b>";
    // U+FFFE and U+FFFF are not allowed in XML 1.0 either, although they lie far above the control
    // characters.
    QTest::newRow("noncharacters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) << "\\ufffe\\uffff";
}

void tst_LogWriter::forbiddenCharactersShowAsEscapes()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    install();
    StderrCapture quiet;
    // Called directly: a null character would end a printf-style message.
    LogWriter::logHandlerKeepOpen(QtWarningMsg, QMessageLogContext(), message);
    const QByteArray content = readFile(fileAt(QStringLiteral("2026-03-14 10:15:00")));

    // The page begins with a line break before its declaration, which browsers take but an
    // XML reader does not, and it is never closed.
    QXmlStreamReader page(content.mid(content.indexOf("<?xml")) + "</body></html>");
    // readElementText() turns entities back into characters, so the texts compare with the
    // unescaped message, including the row with markup.
    QStringList divs;
    while (!page.atEnd()) {
        if (page.readNext() == QXmlStreamReader::StartElement &&
            page.name() == QLatin1String("div"))
            divs << page.readElementText();
    }
    // The reader also stops at the first error, such as a forbidden character, so the end of the
    // loop alone proves nothing.
    QVERIFY2(!page.hasError(), qPrintable(page.errorString()));
    QCOMPARE(divs, QStringList{"2026-03-14 10:15:00 " + shown});
}

void tst_LogWriter::installTrimsLowestNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("gone");

    QStringList hours;
    const QDateTime first = at(QStringLiteral("2026-01-01 00:00:00"));
    // Names for 1030 hours in a row. Year, month, day and hour have fixed widths, so sorting by
    // name is sorting by time.
    for (int i = 0; i < 1030; ++i)
        hours << first.addSecs(3600 * i).toString(QStringLiteral("yyyy-MM-dd_hh")) + "_log.html";
    // 1030 files are 6 over the limit of 1024, so the six earliest go.
    QTest::newRow("1030 hourly files") << hours << QStringList(hours.mid(0, 6));
    QTest::newRow("at the limit") << QStringList(hours.mid(0, 1024)) << QStringList();
    QStringList withOther(hours.mid(0, 1024));
    // The 1025th file. "0" sorts before "2026", so this one is removed although it is not a log.
    withOther << QStringLiteral("0-notes.txt");
    QTest::newRow("other names count") << withOther << QStringList{"0-notes.txt"};
}

void tst_LogWriter::installTrimsLowestNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, gone);
    const QString folder = m_dir->filePath(QStringLiteral("data/Log"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : names) {
        QFile file(folder + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Trimming happens during installation; no message has to be logged for it.
    install();
    QStringList kept = names;
    for (const QString& name : gone)
        kept.removeOne(name);
    kept.sort();
    // Guards the table itself: each row must leave exactly the limit.
    QCOMPARE(kept.size(), 1024);
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), kept);
}

void tst_LogWriter::restartInSameHourAppendsWithoutHeader()
{
    install();
    StderrCapture quiet;
    qDebug("before restart");
    // Stands for the end of the program: the file is closed but stays on disk for the second
    // install() to find.
    LogWriter::closeFile();
    install();
    // Still in the 10 o'clock hour, so the name is the same and the existing content must be kept.
    s_now = at(QStringLiteral("2026-03-14 10:40:00"));
    qDebug("after restart");
    QCOMPARE(readFile(fileAt(QStringLiteral("2026-03-14 10:15:00"))),
             header() +
                 element(QtDebugMsg, QStringLiteral("2026-03-14 10:15:00"), "before restart") +
                 element(QtDebugMsg, QStringLiteral("2026-03-14 10:40:00"), "after restart"));
}

void tst_LogWriter::concurrentWritersLeaveWholeElements()
{
    install();
    {
        // Declared before the threads, so that it is destroyed after them. The block ends before
        // the file is read.
        StderrCapture quiet;
        std::vector<std::unique_ptr<Writer>> writers;
        for (int id = 0; id < 4; ++id)
            writers.push_back(std::make_unique<Writer>(id));
        for (auto& writer : writers)
            writer->start();
        for (auto& writer : writers)
            QVERIFY(writer->wait(60000));
    }
    const QByteArray content = readFile(fileAt(QStringLiteral("2026-03-14 10:15:00")));
    QVERIFY(content.startsWith(header()));
    // The header has many lines of its own that are not message elements, so it is cut off before
    // splitting.
    const QString body = QString::fromUtf8(content.mid(header().size()));
    QStringList lines = body.split(QStringLiteral("\r\n"));
    // The last element ends with a line break, which leaves an empty piece after splitting. Text
    // here would be an element that was cut short.
    QCOMPARE(lines.takeLast(), QString());
    // Anchored at both ends, so two elements mixed into one line do not match.
    const QRegularExpression whole(
        QStringLiteral("^<div class=\"d\">2026-03-14 10:15:00 (thread \\d message \\d+)</div>$"));
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        seen.insert(match.captured(1));
    }
    // Four threads with 1000 messages each. The number of lines shows that none is missing or
    // extra, the number of distinct texts that none appears twice.
    QCOMPARE(lines.size(), 4000);
    QCOMPARE(seen.size(), 4000);
}

void tst_LogWriter::unusableFolderStillMirrors()
{
    // A regular file used as the data location: no folder can be created beneath it.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    LogWriter::setDataLocation(blocker.fileName());
    install();
    StderrCapture mirror;
    qCritical("still seen");
    // A second message shows that the failed attempt to write the first one does not stop the
    // mirror.
    qCritical("and again");
    QCOMPARE(mirror.text(), QByteArray("2026-03-14 10:15:00 still seen\r\n"
                                       "2026-03-14 10:15:00 and again\r\n"));
    QVERIFY(!QFileInfo::exists(LogWriter::logFolder()));
}

void tst_LogWriter::headerCarriesPageAndSettingsLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("part");
    // The ampersand in the address must come out as &amp; inside the href attribute.
    const QString site = QStringLiteral("https://logs.example.com/m70?a=1&b=2");
    QTest::newRow("starts with a line break") << site
                                              << "\r\n<?xml version=\"1.0\" "
                                                 "encoding=\"utf-8\" standalone=\"yes\"?>\r\n";
    QTest::newRow("doctype") << site
                             << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
    QTest::newRow("title") << site << "<title>Pellam log file</title>";
    QTest::newRow("charset") << site << "content=\"text/html; charset=utf-8\"";
    QTest::newRow("style id") << site << "id=\"logCss\"";
    QTest::newRow("body") << site
                          << "body { background: #18242b; color: #afc6d1; margin-left: 20px; "
                             "margin-right: 20px; font-size: 14px; font-family: Arial, "
                             "sans-serif, sans; }";
    QTest::newRow("shared class rule")
        << site << ".d, .i, .w, .c, .f { padding: 3px; overflow: auto; }";
    QTest::newRow("fatal colours") << site << ".f { background-color: #fc0808; color: #19242b; }";
    QTest::newRow("link from settings")
        << site
        << "<h1><a href=\"https://logs.example.com/m70?a=1&amp;b=2\">Dravik Tablet "
           "Logger</a></h1>";
    // Without an address the heading stays, but as plain text and not as a link with an empty
    // target.
    QTest::newRow("no link") << QString() << "<h1>Dravik Tablet Logger</h1>";
    QTest::newRow("selector") << site << "<select id=\"typeSelect\" onchange=\"selectType()\">";
    QTest::newRow("first option") << site
                                  << "<option value=\"a\" selected=\"selected\">All</option>";
    QTest::newRow("last option") << site << "<option value=\"f\">Fatal</option>\r\n</select>";
}

void tst_LogWriter::headerCarriesPageAndSettingsLink()
{
    QFETCH(QString, link);
    QFETCH(QString, part);
    // Stored before pageHeader() is called, which has to pick the address up from the settings.
    AppSettings().setValue(QStringLiteral("Links/LogHeading"), link);
    install();
    const QString page = LogWriter::pageHeader();
    QVERIFY2(page.contains(part), qPrintable(part));
    QVERIFY(page.endsWith(QStringLiteral("</select>")));
    // Finds a line feed that follows something other than a carriage return; the page must use CR
    // LF line ends throughout.
    QVERIFY(!page.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
}

QTEST_GUILESS_MAIN(tst_LogWriter)
#include "tst_LogWriter.moc"
