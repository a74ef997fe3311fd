#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

/// The preset file type as a desktop sees it once the package is installed: the
/// shared-mime-info description and the desktop entry, in a private XDG tree (nothing of the
/// machine's own), asked through xdg-mime as a file manager's "open" asks.
class tst_PresetFileType : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typeOfAFile_data();
    void typeOfAFile();
    void editorOpensTheType();
    void desktopEntryHandsOverTheFiles();

private:
    QString xdgMime(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void tst_PresetFileType::initTestCase()
{
    for (const char* tool : {"xdg-mime", "gio", "update-mime-database", "update-desktop-database"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed (scripts/debian-packages.txt lists its "
                                     "package)")
                                 .arg(tool)));
    QVERIFY(m_dir.isValid());
    const QString data = path("data");
    QVERIFY(QDir().mkpath(data + "/mime/packages"));
    QVERIFY(QDir().mkpath(data + "/applications"));
    QVERIFY(QFile::copy(TestPaths::sourceDir() + "/packaging/quintrel-editor-mime.xml",
                        data + "/mime/packages/quintrel-editor.xml"));
    QVERIFY(QFile::copy(TestPaths::sourceDir() + "/packaging/quintrel-editor.desktop",
                        data + "/applications/quintrel-editor.desktop"));
    // What the package's triggers run after installing.
    QCOMPARE(QProcess::execute("update-mime-database", {data + "/mime"}), 0);
    QCOMPARE(QProcess::execute("update-desktop-database", {data + "/applications"}), 0);

    const QByteArray preset = [] {
        QFile file(TestPaths::dataDir() + "/default-preset.stm");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QCOMPARE(preset.size(), 1010);
    for (const char* name : {"backup.stm", "backup without extension"}) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(preset);
    }
    QFile other(path("notes.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("pads: 36 to 51\n");
}

QString tst_PresetFileType::xdgMime(const QStringList& arguments)
{
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", path("home"));
    environment.insert("XDG_DATA_HOME", path("data"));
    environment.insert("XDG_DATA_DIRS", path("nothing"));
    environment.insert("XDG_CONFIG_HOME", path("config"));
    environment.insert("XDG_CONFIG_DIRS", path("nothing"));
    // xdg-mime asks GIO, which reads shared-mime-info, as GNOME's file manager does.
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start("xdg-mime", arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "xdg-mime failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void tst_PresetFileType::typeOfAFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::newRow("by its extension") << "backup.stm"
                                      << "application/x-quintrel-preset";
    // A file saved without the extension is still known by the tag it starts with.
    QTest::newRow("by its contents") << "backup without extension"
                                     << "application/x-quintrel-preset";
    QTest::newRow("another file") << "notes.txt"
                                  << "text/plain";
}

void tst_PresetFileType::typeOfAFile()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QCOMPARE(xdgMime({"query", "filetype", path(file)}), type);
}

void tst_PresetFileType::editorOpensTheType()
{
    QCOMPARE(xdgMime({"query", "default", "application/x-quintrel-preset"}),
             QString("quintrel-editor.desktop"));
}

// %F: the file manager's files reach the editor's command line, which opens them.
void tst_PresetFileType::desktopEntryHandsOverTheFiles()
{
    QFile entry(TestPaths::sourceDir() + "/packaging/quintrel-editor.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY2(text.contains("\nExec=quintrel-editor %F\n"), qPrintable(text));
    QVERIFY2(text.contains("\nMimeType=application/x-quintrel-preset;\n"), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_PresetFileType)
#include "tst_PresetFileType.moc"
