/*
 * Starts the command-line program as a child process and compares its exit code, its two output
 * streams and the files it leaves with what is expected. Runs normally go through cli(), which
 * names an empty settings file first; tests that need raw argument bytes, piped input, another
 * environment or another settings file call the run helpers directly. The tests share the folder
 * m_dir, which init() empties before each test function and data row, so none may build on files
 * of an earlier one. Exit code 0 means success, 1 a failed command and 2 wrong usage, but diff
 * answers 1 for a difference and 2 when it cannot compare. Several tests name a JACK server that
 * does not run, so a connected controller cannot change their result.
 */
#include "app/HomeFolder.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "model/PresetInput.h"
#include "support/BadPresetDocuments.h"
#include "support/CliProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

/// quintrel-cli as a process, in what it does without a controller: its command line, help
/// and exit codes, and the commands that work on files only.
class tst_CliFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these two by name: initTestCase() runs once before the tests, init() before
    // each test function and again before each row of its data.
    void initTestCase();
    void init();

    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // ending, which then runs once for each row. The two names must stay in step, or QFETCH finds
    // no data.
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
    void nameNotValidInTheEncodingIsRefused_data();
    void nameNotValidInTheEncodingIsRefused();
    void presetOfAnotherSizeIsRefused_data();
    void presetOfAnotherSizeIsRefused();
    void jsonDocumentIsReadAsImportReadsIt_data();
    void jsonDocumentIsReadAsImportReadsIt();
    void badJsonDocumentIsRefusedBeforeTheController_data();
    void documentLargerThanAnyPresetIsNotRead();
    void badJsonDocumentIsRefusedBeforeTheController();
    void homeFromThePasswordDatabaseWhenUnset();
    void exitStatusOfDiffAsDiffAndCmpGiveIt_data();
    void exitStatusOfDiffAsDiffAndCmpGiveIt();
    void dashIsStandardInputOrOutput_data();
    void dashIsStandardInputOrOutput();
    void diffAsJsonNamesEachDifference();
    void quietLeavesOnlyErrors_data();
    void quietLeavesOnlyErrors();
    void settingsFileThatDoesNotExistIsRefused();

private:
    // Runs the program with the test's own settings file, so the settings of the user who runs the
    // tests play no part.
    Run cli(const QStringList& arguments);
    // Turns a bare name into a full path in the test folder. It does not create or check the file.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString defaultPreset() const { return TestPaths::dataDir() + "/default-preset.stm"; }

    // Holds the files of the tests. QTemporaryDir deletes the folder with its contents when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_CliFiles::initTestCase()
{
    // A failure in initTestCase() keeps the tests from running, so a missing folder or program
    // shows up as one clear failure rather than one for each test.
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
}

void tst_CliFiles::init()
{
    // Leftovers would break later rows: QFile::copy() does not overwrite, so copying to a.stm
    // again would fail, and several tests compare the whole folder listing or check that a file
    // was not created.
    QDir dir(m_dir.path());
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
    // quintrel-cli refuses a settings file that is not there.
    QVERIFY(writeAll(path("settings.ini"), QByteArray()));
}

Run tst_CliFiles::cli(const QStringList& arguments)
{
    // The option goes in front of the command, so a test's arguments can be any command line, even
    // an empty one. The tests for wrong usage depend on that.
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
    // The two leading spaces tie the match to an indented entry of the command list, so a mention
    // of the command within a sentence does not satisfy it.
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

    // The rows vary the place of the request: after the command as --help or -h, before it as
    // --help, and as the command "help" with a name behind it. All lead to the same help text for
    // the command.
    QTest::newRow("list") << QStringList{"list", "--help"} << "list";
    QTest::newRow("get") << QStringList{"get", "-h"} << "get FILE.stm";
    QTest::newRow("send") << QStringList{"help", "send"} << "send FILE.stm";
    QTest::newRow("diff") << QStringList{"--help", "diff"} << "diff A.stm [B.stm]";
    // The test creates no x.stm, so help has to be given without the file being needed.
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
    // The newline after the usage makes the match exact: "export FILE.stm" with anything missing
    // or added on that line fails.
    QVERIFY2(run.out.startsWith("Usage: quintrel-cli [options] " + usage + "\n"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("--timeout MS"));
}

void tst_CliFiles::wrongUsageExits2_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Each message is the start of what the program says after its own name, so text may follow
    // it. The rows cover the command, its options, its number of arguments and combinations that
    // exclude each other.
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
    // This row also covers the form with an equals sign, where option and value are one argument.
    // Zero is a number, yet is refused like the word "soon" above.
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
    QTest::newRow("--json for export")
        << QStringList{"export", "a.stm", "--json"} << "export takes no --json";
    // The import itself is complete here, with input and -o, so the option that does not belong to
    // it is the one thing left to refuse.
    QTest::newRow("--controller for import")
        << QStringList{"import", "a.json", "-o", "b.stm", "--controller", "2"}
        << "import takes no --controller";
    // Standard input cannot be rewound, so a second "-" would find nothing left to read. The
    // program refuses the command line instead of comparing a preset with an empty input.
    QTest::newRow("standard input twice")
        << QStringList{"diff", "-", "-"} << "standard input (\"-\") can be read only once";
    QTest::newRow("firmware from standard input") << QStringList{"firmware-update", "-"}
                                                  << "firmware-update reads its firmware from a "
                                                     "named file";
    QTest::newRow("quiet and verbose")
        << QStringList{"list", "--quiet", "--verbose"} << "--quiet and --verbose exclude";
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
    // The error stream must begin with the message, so no warning may come before it, and standard
    // output stays empty for whoever reads it through a pipe.
    QVERIFY2(run.err.startsWith("quintrel-cli: " + message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::exportThenImportGivesTheSamePreset()
{
    Run run = cli({"export", defaultPreset(), "-o", path("default.json")});
    QCOMPARE(run.exitCode, 0);
    run = cli({"import", path("default.json"), "-o", path("back.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Import must restore the preset byte for byte. Both sides are compared as hex with spaces so
    // that a failure prints readable bytes.
    QCOMPARE(readAll(path("back.stm")).toHex(' '), readAll(defaultPreset()).toHex(' '));

    // Without -o the document goes to standard output, and nothing else does.
    run = cli({"export", defaultPreset()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.toUtf8(), readAll(path("default.json")));
}

void tst_CliFiles::diffOfTwoPresets()
{
    // The object is changed between the two writes, so a.stm holds the defaults and b.stm the
    // defaults with two changes.
    DataManagement data;
    data.initDefaultData();
    QString reason;
    QVERIFY(PresetFile::write(path("a.stm"), data.imageData(), &reason));
    // Pads are counted from 0 across the banks: index 20 is 16 + 4, the fifth pad of bank B. The
    // knob index 2 below likewise appears as knob 3 of bank A.
    data.setPadInfo(20, "padData", 62);
    data.setBQMInfo(2, "bqmCh", 10);
    QVERIFY(PresetFile::write(path("b.stm"), data.imageData(), &reason));

    Run run = cli({"diff", path("a.stm"), path("b.stm")});
    // Exit code 1 stands for "they differ" here, not for a failure, which is why the error stream
    // must be empty as well.
    QCOMPARE(run.exitCode, 1);
    // The note names count C4 as 60: 56 is 4 * 12 + 8, so G#3, and 62 is 5 * 12 + 2, so D4. The
    // test also fixes the order of the lines, pads before knobs.
    QCOMPARE(run.out, QString("bank B / pad 5 / note: 56 (G#3) -> 62 (D4)\n"
                              "bank A / knob 3 / channel: 1 -> 10\n"));
    QVERIFY(run.err.isEmpty());

    // a.stm came from initDefaultData(), so an empty diff also shows that the built-in defaults
    // and the preset file in the data folder agree.
    run = cli({"diff", path("a.stm"), defaultPreset()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::importRefusesBadDocument_data()
{
    // The rows are shared with badJsonDocumentIsRefusedBeforeTheController(), so both tests must
    // fetch the same columns, "document" and "expected". A new bad document added there is tried
    // by both.
    BadPresetDocuments::addRows();
}

void tst_CliFiles::importRefusesBadDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    QVERIFY(writeAll(path("bad.json"), document));
    // The target exists beforehand with contents that are no preset, so any write to it, even a
    // partial one, would show in the comparison at the end.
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
    // The exact listing also catches a temporary file left beside the target. entryList() sorts by
    // name, hence the order of the names here.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
             (QStringList{"bad.json", "kept.stm", "settings.ini"}));
}

void tst_CliFiles::unreadableOrDamagedPresetFails_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("message");

    QByteArray damaged = readAll(TestPaths::dataDir() + "/default-preset.stm");
    // This is index 10 + 150 - 7 = 153 of the file, the note of bank B, pad 5. In MIDI a data byte
    // stays below 0x80, so 0x90, which has the top bit set, cannot be a note. The size is
    // unchanged, so the value alone gives the damage away.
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
    // For the row with empty contents nothing is written, and init() has removed any preset.stm of
    // an earlier row, so the program meets a missing file.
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
    // The short timeout keeps the run brief. The variables are set in this process for the child
    // to inherit, and the server name is removed again right after the run.
    const Run run = cli({"--timeout", "500", "get", path("backup.stm")});
    qunsetenv("JACK_DEFAULT_SERVER");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no controller found"), qPrintable(run.err));
    // A failed get must not leave an empty or partial backup that could later be taken for a real
    // one.
    QVERIFY(!QFile::exists(path("backup.stm")));
}

void tst_CliFiles::nameNotValidInTheEncodingIsRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("name"); // as the refusal shows it

    // In UTF-8, 0xFC, 0xFA and 0xFB each decode to U+FFFD, which encodes as EF BF BD: read as
    // text, all three name the file "\xEF\xBF\xBD.stm", which the folder holds.
    QTest::newRow("send reads") << QList<QByteArray>{"send", "\xFC.stm"} << QByteArray("\\xFC.stm");
    QTest::newRow("export reads") << QList<QByteArray>{"export", "\xFC.stm", "-o", "out.json"}
                                  << QByteArray("\\xFC.stm");
    QTest::newRow("diff reads") << QList<QByteArray>{"diff", "a.stm", "\xFA.stm"}
                                << QByteArray("\\xFA.stm");
    QTest::newRow("get writes") << QList<QByteArray>{"get", "\xFA.stm"} << QByteArray("\\xFA.stm");
    QTest::newRow("import writes")
        << QList<QByteArray>{"import", "a.json", "-o", "\xFB.stm"} << QByteArray("\\xFB.stm");
    QTest::newRow("an option's file")
        << QList<QByteArray>{"--settings", "s\xE9ttings.ini", "export", "a.stm"}
        << QByteArray("s\\xE9ttings.ini");
}

void tst_CliFiles::nameNotValidInTheEncodingIsRefused()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, name);
    DataManagement data;
    data.initDefaultData();
    // This pad makes the substitute file differ from the default preset. Import would write the
    // defaults from a.json, so if it wrongly wrote to this file the bytes would change; with equal
    // contents the mistake would go unnoticed.
    data.setPadInfo(3, "padData", 99);
    QString reason;
    // Builds the trap: a file whose name is what the bad names turn into once decoded. A program
    // working with the decoded text would find it and read or overwrite it.
    QVERIFY(PresetFile::write(path("\xEF\xBF\xBD.stm"), data.imageData(), &reason));
    QVERIFY(QFile::copy(defaultPreset(), path("a.stm")));
    QCOMPARE(cli({"export", defaultPreset(), "-o", path("a.json")}).exitCode, 0);
    // Taken after the files are prepared and before the run, so the later comparisons show what
    // this run alone did to the folder.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    const QByteArray substituted = readAll(path("\xEF\xBF\xBD.stm"));

    qputenv("QUINTREL_MIDI_API", "jack");
    qputenv("JACK_DEFAULT_SERVER", "quintrel-no-such-server");
    // The names stay relative and the folder is handed over separately, because path() would turn
    // them into text. This call also bypasses cli(), so one row can supply a --settings of its
    // own.
    const Run run = runCliWithBytes(arguments, m_dir.path());
    qunsetenv("JACK_DEFAULT_SERVER");

    // The name is refused as wrong usage, so the code is 2 for each command, also for those that
    // would answer 1 when a file cannot be read.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("quintrel-cli: \"" + QString::fromLatin1(name) +
                                "\" is not valid in this system's character encoding (UTF-8)"),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QCOMPARE(readAll(path("\xEF\xBF\xBD.stm")), substituted);
}

void tst_CliFiles::presetOfAnotherSizeIsRefused_data()
{
    QTest::addColumn<QStringList>("command"); // the file is appended
    QTest::addColumn<int>("size");

    for (const char* command : {"send", "export", "diff"}) {
        // The sizes 1009 and 1011 lie directly on either side of the one valid size, 1010, so a
        // check for "at least" or "at most" would fail one of them.
        for (const int size : {10, 1009, 1011, 4096}) {
            // diff needs a first file to compare with. It gets the valid default preset, so the
            // refusal can come only from the second file.
            const QStringList arguments = QString::fromLatin1(command) == "diff"
                                              ? QStringList{"diff", defaultPreset()}
                                              : QStringList{command};
            QTest::addRow("%s, %d bytes", command, size) << arguments << size;
        }
    }
}

void tst_CliFiles::presetOfAnotherSizeIsRefused()
{
    QFETCH(QStringList, command);
    QFETCH(int, size);
    // The default preset's own bytes, cut short or followed by text: each byte a setting may
    // hold, so only the size tells it from a preset.
    const QByteArray preset = readAll(defaultPreset());
    // With its last argument true, leftJustified() cuts as well as pads. For 1009 it drops the
    // last byte; for 1011 it adds one "x", which is 0x78 and so below 0x80.
    QVERIFY(writeAll(path("file.stm"), preset.leftJustified(size, 'x', true)));
    qputenv("QUINTREL_MIDI_API", "jack");
    qputenv("JACK_DEFAULT_SERVER", "quintrel-no-such-server");
    const Run run = cli(command + QStringList{path("file.stm")});
    qunsetenv("JACK_DEFAULT_SERVER");
    // diff, as diff and cmp, exits 2 when it cannot compare.
    QCOMPARE(run.exitCode, command.first() == "diff" ? 2 : 1);
    QCOMPARE(run.err, QString("quintrel-cli: %1 is no preset: it holds %2 bytes, a preset exactly "
                              "1010 (or a JSON document, as export writes it)\n")
                          .arg(path("file.stm"))
                          .arg(size));
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::jsonDocumentIsReadAsImportReadsIt_data()
{
    QTest::addColumn<QByteArray>("before"); // put in front of the document
    QTest::newRow("as export writes it") << QByteArray();
    // JSON allows these blanks in front of a document, so the program must look past them for the
    // opening brace before it decides what kind of file it has.
    QTest::newRow("after blank lines and tabs") << QByteArray("\n\r\n \t ");
}

void tst_CliFiles::jsonDocumentIsReadAsImportReadsIt()
{
    QFETCH(QByteArray, before);
    DataManagement data;
    data.initDefaultData();
    data.setPadInfo(20, "padData", 62);
    QString reason;
    QVERIFY(PresetFile::write(path("edited.stm"), data.imageData(), &reason));
    Run run = cli({"export", path("edited.stm"), "-o", path("edited.json")});
    QCOMPARE(run.exitCode, 0);
    const QByteArray document = readAll(path("edited.json"));
    // The name ends in .json, but the blanks in front are the point: the same document must be
    // recognised with and without them.
    QVERIFY(writeAll(path("backup.json"), before + document));

    // The document is given first here and second in the next diff, so both places of the command
    // are shown to accept it.
    run = cli({"diff", path("backup.json"), path("edited.stm")});
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty(), qPrintable(run.out + run.err));
    run = cli({"diff", defaultPreset(), path("backup.json")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString("bank B / pad 5 / note: 56 (G#3) -> 62 (D4)\n"));
    run = cli({"export", path("backup.json")});
    QCOMPARE(run.exitCode, 0);
    // The result is compared with the document without the blanks in front: export writes its own
    // form and does not pass the input through.
    QCOMPARE(run.out.toUtf8(), document);
}

void tst_CliFiles::badJsonDocumentIsRefusedBeforeTheController_data()
{
    BadPresetDocuments::addRows();
}

void tst_CliFiles::badJsonDocumentIsRefusedBeforeTheController()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    // The program's own test for JSON decides, so rows that it would read as a binary record are
    // skipped here. importRefusesBadDocument() still covers them.
    if (!PresetInput::isJsonDocument(document))
        QSKIP("A file that does not start with \"{\" is taken for a preset record");
    QVERIFY(writeAll(path("bad.json"), document));
    qputenv("QUINTREL_MIDI_API", "jack");
    qputenv("JACK_DEFAULT_SERVER", "quintrel-no-such-server");
    // One bad document goes through three commands, each with the bad file last. diff gets a valid
    // preset before it, as in presetOfAnotherSizeIsRefused().
    for (const QStringList& command :
         {QStringList{"send"}, QStringList{"diff", defaultPreset()}, QStringList{"export"}}) {
        const Run run = cli(command + QStringList{path("bad.json")});
        QCOMPARE(run.exitCode, command.first() == "diff" ? 2 : 1);
        // The message stops earlier than that of import, which adds that nothing was written.
        QVERIFY2(run.err.startsWith("quintrel-cli: " + path("bad.json") + " is refused"),
                 qPrintable(run.err));
        for (const QString& text : expected)
            QVERIFY2(run.err.contains(text), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
    qunsetenv("JACK_DEFAULT_SERVER");
}

void tst_CliFiles::documentLargerThanAnyPresetIsNotRead()
{
    QByteArray document = "{\"formatVersion\": 1, \"notes\": \"";
    // The filler alone is as long as the limit, and the text around it adds 33 bytes. The document
    // is well-formed JSON, so its size is the first thing there is to refuse.
    document += QByteArray(PresetInput::MaxDocumentSize, 'x') + "\"}";
    QVERIFY(writeAll(path("huge.json"), document));
    const Run run = cli({"export", path("huge.json")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "quintrel-cli: cannot read " + path("huge.json") +
                          ": The file is larger than 16 MiB, more than any preset.\n");
    QVERIFY(run.out.isEmpty());
}

void tst_CliFiles::homeFromThePasswordDatabaseWhenUnset()
{
    // The change is made to a copy of the environment, so HOME stays set for this process and the
    // tests that follow.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("HOME");
    environment.insert("QUINTREL_MIDI_API", "jack");
    environment.insert("JACK_DEFAULT_SERVER", "quintrel-no-such-server");
    // cli() is not used, so no settings file is named on this command line.
    const Run run = runCli({"--timeout", "500", "list"}, 30000, environment);
    QCOMPARE(run.exitCode, 1);
    // The expected folder comes from the same function of the application, as raw bytes, and is
    // decoded as a file name before it is put into the message.
    const QString home = QFile::decodeName(HomeFolder::fromPasswordDatabase());
    QVERIFY(!home.isEmpty());
    QVERIFY2(run.err.startsWith("quintrel-cli: HOME is not set; using " + home +
                                ", the home folder the password database gives\n"),
             qPrintable(run.err));
    // The notice must appear once for the whole run, however often the home folder is needed.
    QCOMPARE(run.err.count("HOME"), 1);
}

namespace {

/// Two presets that differ in two settings, as diffOfTwoPresets writes them.
void writeTwoPresets(const QString& a, const QString& b)
{
    // The function returns nothing because QVERIFY leaves it with a plain return when a check
    // fails.
    DataManagement data;
    data.initDefaultData();
    QString reason;
    QVERIFY(PresetFile::write(a, data.imageData(), &reason));
    data.setPadInfo(20, "padData", 62);
    data.setBQMInfo(2, "bqmCh", 10);
    QVERIFY(PresetFile::write(b, data.imageData(), &reason));
}

} // namespace

void tst_CliFiles::exitStatusOfDiffAsDiffAndCmpGiveIt_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");

    QTest::newRow("equal") << QStringList{"a.stm", "a.stm"} << 0;
    QTest::newRow("different") << QStringList{"a.stm", "b.stm"} << 1;
    // A missing, damaged or too short file gives 2, never 1, so a script can tell "different" from
    // "could not compare". The missing file is tried in both places.
    QTest::newRow("first missing") << QStringList{"none.stm", "b.stm"} << 2;
    QTest::newRow("second missing") << QStringList{"a.stm", "none.stm"} << 2;
    QTest::newRow("second damaged") << QStringList{"a.stm", "damaged.stm"} << 2;
    QTest::newRow("second no preset") << QStringList{"a.stm", "short.stm"} << 2;
}

void tst_CliFiles::exitStatusOfDiffAsDiffAndCmpGiveIt()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    writeTwoPresets(path("a.stm"), path("b.stm"));
    QByteArray damaged = readAll(path("a.stm"));
    damaged[10 + 150 - 7] = char(0x90);
    QVERIFY(writeAll(path("damaged.stm"), damaged));
    // Only the first 500 bytes are kept, so this file fails by its size.
    QVERIFY(writeAll(path("short.stm"), damaged.left(500)));

    const Run run = cli({"diff", path(files.at(0)), path(files.at(1))});

    QCOMPARE(run.exitCode, status);
    // Each stream has one purpose: standard output speaks only for status 1 and standard error
    // only for status 2. For equal presets both are silent.
    QCOMPARE(run.out.isEmpty(), status != 1);
    QCOMPARE(run.err.isEmpty(), status != 2);
}

void tst_CliFiles::dashIsStandardInputOrOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("input");    // a file in the test folder, or empty
    QTest::addColumn<QString>("expected"); // the file standard output must equal, or empty
    QTest::addColumn<QString>("written");  // a file the command must write equal to expected

    // For example, this row pipes a.stm into the program and expects the bytes of a.json on
    // standard output, with no file written.
    QTest::newRow("export of standard input") << QStringList{"export", "-"} << "a.stm"
                                              << "a.json"
                                              << "";
    QTest::newRow("export to -o -") << QStringList{"export", "a.stm", "-o", "-"} << ""
                                    << "a.json"
                                    << "";
    QTest::newRow("import of standard input")
        << QStringList{"import", "-", "-o", "back.stm"} << "a.json"
        << ""
        << "back.stm";
    QTest::newRow("import to standard output") << QStringList{"import", "a.json", "-o", "-"} << ""
                                               << "a.stm"
                                               << "";
    QTest::newRow("import from and to the standard streams")
        << QStringList{"import", "-", "-o", "-"} << "a.json"
        << "a.stm"
        << "";
    QTest::newRow("a JSON document on standard input") << QStringList{"export", "-"} << "a.json"
                                                       << "a.json"
                                                       << "";
}

// The bytes that cross the pipes are those the named files hold.
void tst_CliFiles::dashIsStandardInputOrOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QString, written);
    QVERIFY(QFile::copy(defaultPreset(), path("a.stm")));
    // Prepares the JSON counterpart of a.stm, which the rows use both as input and as the expected
    // result.
    QCOMPARE(cli({"export", path("a.stm"), "-o", path("a.json")}).exitCode, 0);
    QStringList inFolder;
    // Only names with the two file endings get the folder in front. The command, "-o" and "-" must
    // pass unchanged, since a path that ends in "-" would no longer mean a standard stream.
    for (const QString& argument : arguments)
        inFolder << (argument.endsWith(".stm") || argument.endsWith(".json") ? path(argument)
                                                                             : argument);

    const Run run = runCliWithInput(QStringList{"--settings", path("settings.ini")} + inFolder,
                                    input.isEmpty() ? QByteArray() : readAll(path(input)));

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    if (!expected.isEmpty())
        QCOMPARE(run.outBytes, readAll(path(expected)));
    else
        QVERIFY(run.out.isEmpty());
    if (!written.isEmpty())
        QCOMPARE(readAll(path(written)).toHex(' '), readAll(path("a.stm")).toHex(' '));
    // If "-" were taken as a file name, a file of that name would appear in the test folder or in
    // the working folder, so both are checked.
    QVERIFY(!QFile::exists(path("-")));
    QVERIFY(!QFile::exists("-"));
}

// Each difference of the text form, with its offset and both values; the values are those
// of the two images at the offset.
void tst_CliFiles::diffAsJsonNamesEachDifference()
{
    writeTwoPresets(path("a.stm"), path("b.stm"));
    const Run run = cli({"diff", "--json", path("a.stm"), path("b.stm")});
    QCOMPARE(run.exitCode, 1);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray differences = document.value("differences").toArray();
    QCOMPARE(differences.size(), 2);
    const QByteArray a = readAll(path("a.stm"));
    const QByteArray b = readAll(path("b.stm"));
    // The text form of the same comparison is split into lines, and line i must describe entry i,
    // so both forms must also keep the same order. The closing newline leaves one empty string at
    // the end, which the loop does not reach.
    const QStringList lines = cli({"diff", path("a.stm"), path("b.stm")}).out.split('\n');
    for (int i = 0; i < differences.size(); ++i) {
        const QJsonObject difference = differences.at(i).toObject();
        const int offset = difference.value("offset").toInt();
        // The reported offset counts 7 bytes that the settings in the file do not have in front of
        // them: offset 7 is the first byte at SettingsOffset. The damaged presets above use the
        // same step, 10 + 150 - 7.
        const int recordOffset = offset - 7 + PresetFile::SettingsOffset;
        // Plain char may be signed, so the byte goes through uchar first; otherwise a value from
        // 0x80 up would compare as negative.
        QCOMPARE(difference.value("old").toInt(), int(uchar(a.at(recordOffset))));
        QCOMPARE(difference.value("new").toInt(), int(uchar(b.at(recordOffset))));
        QCOMPARE(lines.at(i), QString("%1: %2 -> %3")
                                  .arg(difference.value("name").toString(),
                                       difference.value("oldText").toString(),
                                       difference.value("newText").toString()));
    }
    QCOMPARE(differences.at(0).toObject().value("name").toString(),
             QString("bank B / pad 5 / note"));

    const Run equal = cli({"diff", "--json", path("a.stm"), path("a.stm")});
    QCOMPARE(equal.exitCode, 0);
    // With --json equal presets still give a document, one with an empty list, so a reader can
    // parse the output in either case. The text form prints nothing.
    QCOMPARE(QJsonDocument::fromJson(equal.out.toUtf8()).object(),
             QJsonObject({{"differences", QJsonArray()}}));
}

void tst_CliFiles::quietLeavesOnlyErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("success"); // what the run says on standard error without --quiet

    QTest::newRow("export") << QStringList{"export", "a.stm", "-o", "a.json"} << "wrote ";
    QTest::newRow("import") << QStringList{"import", "a.json", "-o", "b.stm"} << "wrote ";
}

// Without --quiet the success is told on standard error (standard output may carry a
// preset); with it, nothing but the work is done.
void tst_CliFiles::quietLeavesOnlyErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, success);
    QVERIFY(QFile::copy(defaultPreset(), path("a.stm")));
    // Makes a.json before the run, because the import row needs it as input. The export row simply
    // writes it again.
    QCOMPARE(cli({"export", path("a.stm"), "-o", path("a.json")}).exitCode, 0);
    QStringList inFolder;
    // In these rows the file names are the arguments with a dot in them; the command and "-o" have
    // none and stay as they are.
    for (const QString& argument : arguments)
        inFolder << (argument.contains('.') ? path(argument) : argument);

    Run run = cli(inFolder);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("quintrel-cli: " + success), qPrintable(run.err));

    // The same command is repeated over its own result, so this also needs an existing output file
    // to be replaced without a message.
    run = cli(QStringList{"--quiet"} + inFolder);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));

    // Errors stay.
    run = cli({"--quiet", "export", path("none.stm")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cannot read"), qPrintable(run.err));
}

void tst_CliFiles::settingsFileThatDoesNotExistIsRefused()
{
    // Calls runCli() directly, since cli() would add a --settings that names an existing file.
    const Run run = runCli({"--settings", path("missing.ini"), "export", defaultPreset()});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err,
             "quintrel-cli: the settings file " + path("missing.ini") + " does not exist\n");
    QVERIFY(run.out.isEmpty());
    // The program must not create the file on the way: a mistyped name would then work silently,
    // with default settings.
    QVERIFY(!QFile::exists(path("missing.ini")));
}

// The main function sets up an application without a GUI, so the tests run without a display. The
// class is declared in a source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_CliFiles)
#include "tst_CliFiles.moc"
