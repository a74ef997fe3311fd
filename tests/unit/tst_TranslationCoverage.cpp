// Every translatable text of the sources has its translation: lupdate collects the texts of
// the scene and the C++ sources into a temporary file, as scripts/update-translations.sh
// does, and each one is looked up in the translation files of the project.

#include "support/TestPaths.h"

#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    // True only for a non-empty translation without a type attribute; lupdate marks entries as
    // unfinished, vanished or obsolete through that attribute.
    bool finished = false;

    // XML text cannot contain a null character, so "ab" + "c" and "a" + "bc" give different keys.
    // The comment belongs to the key: the same text with two comments needs two translations.
    QString key() const { return context + QChar(0) + source + QChar(0) + comment; }
    QString describe() const
    {
        // One call fills both places, so a %1 inside the source text is printed as it stands.
        QString text = QStringLiteral("%1: \"%2\"").arg(context, source);
        if (!comment.isEmpty())
            text += QStringLiteral(" (%1)").arg(comment);
        return text;
    }
};

// The folders scripts/update-translations.sh gives lupdate.
const QStringList kSourceFolders = {"qml", "app", "model", "midi", "firmware", "i18n", "ui"};

// Prefers the lupdate of the Qt in use to one on the PATH; empty when neither exists.
QString lupdateProgram()
{
    const QString beside = QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lupdate";
    return QFile::exists(beside) ? beside : QStandardPaths::findExecutable("lupdate");
}

QString readText(QXmlStreamReader& xml)
{
    // By default a child element, such as a plural form inside a translation, would be a read
    // error; here its text is included.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

void readMessage(QXmlStreamReader& xml, const QString& context, QList<Message>& messages)
{
    Message message;
    message.context = context;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("source")) {
            message.source = readText(xml);
        } else if (xml.name() == QLatin1String("comment")) {
            message.comment = readText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes belong to the current start element, so they are taken before
            // readText() moves the reader on.
            const QString type = xml.attributes().value("type").toString();
            message.finished = type.isEmpty() && !readText(xml).isEmpty();
        } else {
            // Passes over the element with its children, which would otherwise be taken for parts
            // of the message.
            xml.skipCurrentElement();
        }
    }
    messages << message;
}

// The messages of a translation file; empty, with `error` set, when it cannot be read.
QList<Message> readTs(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString();
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    // A context's name precedes its messages, so it holds for each message until the next name.
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = readText(xml);
        else if (xml.name() == QLatin1String("message"))
            readMessage(xml, context, messages);
    }
    // Messages read before the error are still returned, so callers go by `error`, not by the size
    // of the list.
    if (xml.hasError())
        *error = path + ": " + xml.errorString();
    return messages;
}

QSet<QString> finishedKeys(const QList<Message>& messages)
{
    QSet<QString> keys;
    for (const Message& message : messages) {
        if (message.finished)
            keys.insert(message.key());
    }
    return keys;
}

// Judges by ASCII alone: an English text with a typographic ellipsis (U+2026) counts as not
// English and needs an entry, an empty text does not.
bool isWrittenInEnglish(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

QString missingReport(const QStringList& missing, const QString& file, const QString& what)
{
    // The count goes in first, then the other three in a single pass, so that place markers within
    // the listed texts are not replaced.
    return QStringLiteral("%1 %2 no finished translation in %3; run "
                          "scripts/update-translations.sh and translate:\n  %4")
        .arg(missing.size())
        .arg(what, file, missing.join(QStringLiteral("\n  ")));
}

} // namespace

class tst_TranslationCoverage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTextHasChinese();
    void everyTextNotInEnglishHasEnglish();

private:
    // A plain function pointer, so the lambdas passed in cannot capture anything.
    QStringList missingIn(const QString& file, bool (*needsEntry)(const Message&));

    QTemporaryDir m_dir;
    // Filled once by initTestCase() and only read by the tests.
    QList<Message> m_sourceTexts;
};

void tst_TranslationCoverage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString lupdate = lupdateProgram();
    QVERIFY2(!lupdate.isEmpty(), "lupdate not found (package qttools5-dev-tools)");
    const QString collected = m_dir.filePath(QStringLiteral("sources.ts"));
    QProcess process;
    // The source folders are given as relative paths.
    process.setWorkingDirectory(TestPaths::sourceDir());
    // Puts lupdate's error output into the readAll() that explains a failed exit code.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(lupdate,
                  QStringList{"-silent", "-I", TestPaths::sourceDir(), "-locations", "none"} +
                      kSourceFolders + QStringList{"-ts", collected});
    // Waits up to two minutes; also false when the program could not be started.
    QVERIFY2(process.waitForFinished(120000), qPrintable(process.errorString()));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    QString error;
    m_sourceTexts = readTs(collected, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The scene has texts, so an empty collection means lupdate looked in the wrong place.
    QVERIFY(m_sourceTexts.size() > 20);
}

QStringList tst_TranslationCoverage::missingIn(const QString& file,
                                               bool (*needsEntry)(const Message&))
{
    QString error;
    const QSet<QString> translated =
        finishedKeys(readTs(TestPaths::sourceDir() + QLatin1Char('/') + file, &error));
    // The error stands in for the list, so the test fails with the cause instead of reporting
    // every text as missing.
    if (!error.isEmpty())
        return {error};
    QStringList missing;
    for (const Message& message : qAsConst(m_sourceTexts)) {
        if (needsEntry(message) && !translated.contains(message.key()))
            missing << message.describe();
    }
    return missing;
}

void tst_TranslationCoverage::everyTextHasChinese()
{
    const QString file = QStringLiteral("i18n/i18n_zh.ts");
    const QStringList missing = missingIn(file, [](const Message&) { return true; });
    QVERIFY2(missing.isEmpty(),
             qPrintable(missingReport(missing, file, QStringLiteral("texts have"))));
}

// The sources are written in English, and shown as written, except texts in another script.
void tst_TranslationCoverage::everyTextNotInEnglishHasEnglish()
{
    const QString file = QStringLiteral("i18n/i18n_en.ts");
    const QStringList missing =
        missingIn(file, [](const Message& message) { return !isWrittenInEnglish(message.source); });
    QVERIFY2(missing.isEmpty(),
             qPrintable(missingReport(missing, file, QStringLiteral("texts not in English have"))));
}

QTEST_GUILESS_MAIN(tst_TranslationCoverage)
#include "tst_TranslationCoverage.moc"
