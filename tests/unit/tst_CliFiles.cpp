#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "support/BadPresetDocuments.h"
#include "support/CliProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

/// quintrel-cli as a process, in what it does without a controller: its command line, help
/// and exit codes, and the commands that work on files only.
class tst_CliFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void versionAndHelp();
    void helpForEveryCommand_data();
    void helpForEveryCommand();
    void wrongUsageExits2_data();
    void wrongUsageExits2();
    void exportThenImportGivesTheSamePreset();
    void diffOfTwoPresets();
    void importRefusesBadDocument_data();
    void importRefusesBadDocument();
    void unreadableOrDamagedPresetFails_data();
    void unreadableOrDamagedPresetFails();
    void noMidiSystemMeansNoController();

private:
    Run cli(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString defaultPreset() const { return TestPaths::dataDir() + "/default-preset.stm"; }

    QTemporaryDir m_dir;
};

void tst_CliFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
}

void tst_CliFiles::init()
{
    QDir dir(m_dir.path());
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
}

Run tst_CliFiles::cli(const QStringList& arguments)
{
    return runCli(QStringList{"--settings", path("settings.ini")} + arguments);
}

void tst_CliFiles::versionAndHelp()
{
    Run run = cli({"--version"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        QRegularExpression("^quintrel-cli \\d+\\.\\d+\\.\\d+\\.\\d+\n$").match(run.out).hasMatch(),
        qPrintable(run.out));

    run = cli({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Usage: quintrel-cli [--settings FILE] [--timeout MS]"));
    for (const char* command : {"list", "get FILE.stm", "send FILE.stm", "diff A.stm [B.stm]",
                                "export FILE.stm [-o FILE.json]", "import FILE.json -o FILE.stm"})
        QVERIFY2(run.out.contains(QString("  ") + command), command);
    // How it shares the controller with a running editor.
    QVERIFY(run.out.contains("Beside the editor"));
    QVERIFY(run.out.contains("each takes only the answers to its own requests"));
    QVERIFY(run.err.isEmpty());
}

void tst_CliFiles::helpForEveryCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    QTest::newRow("list") << QStringList{"list", "--help"} << "list";
    QTest::newRow("get") << QStringList{"get", "-h"} << "get FILE.stm";
    QTest::newRow("send") << QStringList{"help", "send"} << "send FILE.stm";
    QTest::newRow("diff") << QStringList{"--help", "diff"} << "diff A.stm [B.stm]";
    QTest::newRow("export") << QStringList{"export", "x.stm", "--help"}
                            << "export FILE.stm [-o FILE.json]";
    QTest::newRow("import") << QStringList{"import", "--help"} << "import FILE.json -o FILE.stm";
    QTest::newRow("firmware-check") << QStringList{"help", "firmware-check"} << "firmware-check";
    QTest::newRow("firmware-update")
        << QStringList{"firmware-update", "--help"} << "firmware-update FILE | --online";
}

void tst_CliFiles::helpForEveryCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("Usage: quintrel-cli [options] " + usage + "\n"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("--timeout MS"));
}

void tst_CliFiles::wrongUsageExits2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no command") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"fetch"} << "unknown command \"fetch\"";
    QTest::newRow("unknown option") << QStringList{"list", "--fast"} << "unknown option \"--fast\"";
    QTest::newRow("get without file")
        << QStringList{"get"} << "wrong number of arguments; usage: quintrel-cli get FILE.stm";
    QTest::newRow("diff of three")
        << QStringList{"diff", "a", "b", "c"}
        << "wrong number of arguments; usage: quintrel-cli diff A.stm [B.stm]";
    QTest::newRow("import without -o") << QStringList{"import", "a.json"} << "import needs -o FILE";
    QTest::newRow("-o for send") << QStringList{"send", "a.stm", "-o", "b"} << "send takes no -o";
    QTest::newRow("timeout not a number")
        << QStringList{"--timeout", "soon", "list"} << "--timeout wants milliseconds";
    QTest::newRow("timeout zero") << QStringList{"list", "--timeout=0"}
                                  << "--timeout wants milliseconds";
    QTest::newRow("timeout without value")
        << QStringList{"list", "--timeout"} << "--timeout needs a value";
    QTest::newRow("help for no command")
        << QStringList{"help", "fetch"} << "unknown command \"fetch\"";
    QTest::newRow("firmware-update without file")
        << QStringList{"firmware-update"} << "firmware-update takes either FILE or --online";
    QTest::newRow("firmware-update with file and --online")
        << QStringList{"firmware-update", "f.bin", "--online"}
        << "firmware-update takes either FILE or --online";
    QTest::newRow("--online for the check")
        << QStringList{"firmware-check", "--online"} << "firmware-check takes no --online";
    QTest::newRow("firmware-check with a file")
        << QStringList{"firmware-check", "f.bin"}
        << "wrong number of arguments; usage: quintrel-cli firmware-check";
}

void tst_CliFiles::wrongUsageExits2()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("quintrel-cli: " + message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::exportThenImportGivesTheSamePreset()
{
    Run run = cli({"export", defaultPreset(), "-o", path("default.json")});
    QCOMPARE(run.exitCode, 0);
    run = cli({"import", path("default.json"), "-o", path("back.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(readAll(path("back.stm")).toHex(' '), readAll(defaultPreset()).toHex(' '));

    // Without -o the document goes to standard output, and nothing else does.
    run = cli({"export", defaultPreset()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.toUtf8(), readAll(path("default.json")));
}

void tst_CliFiles::diffOfTwoPresets()
{
    DataManagement data;
    data.initDefaultData();
    QString reason;
    QVERIFY(PresetFile::write(path("a.stm"), data.imageData(), &reason));
    data.setPadInfo(20, "padData", 62);
    data.setBQMInfo(2, "bqmCh", 10);
    QVERIFY(PresetFile::write(path("b.stm"), data.imageData(), &reason));

    Run run = cli({"diff", path("a.stm"), path("b.stm")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString("bank B / pad 5 / note: 56 (G#3) -> 62 (D4)\n"
                              "bank A / knob 3 / channel: 1 -> 10\n"));
    QVERIFY(run.err.isEmpty());

    run = cli({"diff", path("a.stm"), defaultPreset()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::importRefusesBadDocument_data()
{
    BadPresetDocuments::addRows();
}

void tst_CliFiles::importRefusesBadDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    QVERIFY(writeAll(path("bad.json"), document));
    const QByteArray before = "an earlier file, kept";
    QVERIFY(writeAll(path("kept.stm"), before));

    const Run run = cli({"import", path("bad.json"), "-o", path("kept.stm")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("quintrel-cli: " + path("bad.json") +
                                " is refused, nothing was written:\n"),
             qPrintable(run.err));
    for (const QString& text : expected)
        QVERIFY2(run.err.contains(text), qPrintable(run.err));
    QCOMPARE(readAll(path("kept.stm")), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{"bad.json", "kept.stm"}));
}

void tst_CliFiles::unreadableOrDamagedPresetFails_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("message");

    QByteArray damaged = readAll(TestPaths::dataDir() + "/default-preset.stm");
    damaged[10 + 150 - 7] = char(0x90);
    QTest::newRow("missing") << "export" << QByteArray() << "cannot read";
    QTest::newRow("shorter than the tag") << "send" << QByteArray("V1.0") << "is no preset";
    QTest::newRow("status byte") << "export" << damaged
                                 << "is damaged: bank B / pad 5 / note holds the byte 90";
    QTest::newRow("status byte, send") << "send" << damaged << "bank B / pad 5 / note";
}

void tst_CliFiles::unreadableOrDamagedPresetFails()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    if (!contents.isEmpty())
        QVERIFY(writeAll(path("preset.stm"), contents));
    const Run run = cli({command, path("preset.stm")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::noMidiSystemMeansNoController()
{
    // A JACK server of that name never runs here, so the MIDI system lists no ports.
    qputenv("QUINTREL_MIDI_API", "jack");
    qputenv("JACK_DEFAULT_SERVER", "quintrel-no-such-server");
    const Run run = cli({"--timeout", "500", "get", path("backup.stm")});
    qunsetenv("JACK_DEFAULT_SERVER");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no controller found"), qPrintable(run.err));
    QVERIFY(!QFile::exists(path("backup.stm")));
}

QTEST_GUILESS_MAIN(tst_CliFiles)
#include "tst_CliFiles.moc"
