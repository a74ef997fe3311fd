/*
 * Starts one JACK server and one simulator for the whole class, then runs the command once or more
 * per test and compares its exit code, output and files with what the simulator says it holds. The
 * simulator's configuration carries over from test to test: init() clears only the fault, so a
 * test that sends a changed preset sends the backup again at its end, and one that unplugs the
 * ports plugs them back in. Most tests use a blocking helper; two use a watching one that changes
 * the simulator while the command is still running.
 */
#include "model/PresetFile.h"
#include "support/BadPresetDocuments.h"
#include "support/CliProcess.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// The simulator's built-in pattern gives pad 5 of bank B (pad index 20) the note 60 + 4.
const QString ChangedNoteLine = "bank B / pad 5 / note: 64 (E4) -> 62 (D4)";

} // namespace

/// quintrel-cli run as a process against quintrel-sim on a private JACK server.
class tst_CliWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Clears only a fault left by an earlier test. It restores neither the stored configuration
    // nor the ports.
    void init();
    void cleanupTestCase();

    void listShowsTheController();
    void getEqualsTheSimulatorsImage();
    void oneEditedSettingGoesThroughBackupJsonAndSend();
    void storeThatDoesNotStickFailsTheSendByName();
    void sendTakesAJsonDocumentAsImportReadsIt();
    void sendRefusesWhatIsNoPreset_data();
    void sendRefusesWhatIsNoPreset();
    void getOfNamesNotValidInTheEncodingWritesNothing();
    void controllerFaultsFailTheGet_data();
    void controllerFaultsFailTheGet();
    void noControllerFailsClearly_data();
    void noControllerFailsClearly();
    void listAsJson();
    void getToStandardOutputAndDiffAsJsonAgainstTheController();
    void sendAsJsonAndQuiet();
    void controllerChosenByNumberOrSerial_data();
    void controllerChosenByNumberOrSerial();
    void unansweredReadIsAskedOnceMore();
    void controllerListedLateIsFound();

private:
    /// Runs quintrel-cli with `arguments`; `onError` sees its standard error so far, as it
    /// comes, while the command runs.
    Run cliWatching(const QStringList& arguments,
                    const std::function<void(const QByteArray& errorSoFar)>& onError);
    Run cli(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    // The simulator's image as it was at the start, against which the tests that send an edited
    // preset check that they put the settings back.
    QByteArray m_startImage;
};

void tst_CliWithController::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
    // The JACK server comes before the simulator, which has to find it, and before the check of
    // the variable that the child processes inherit.
    QVERIFY(m_jack.start());
    QCOMPARE(qgetenv("QUINTREL_MIDI_API"), QByteArray("jack"));
    QVERIFY(m_sim.start({"--version", "2.5.9", "--serial", "E2E-CLI"}));
    m_startImage = m_sim.dumpImage();
    QCOMPARE(m_startImage.size(), 1008);
}

void tst_CliWithController::init()
{
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
}

void tst_CliWithController::cleanupTestCase()
{
    m_sim.stop();
    m_jack.stop();
}

Run tst_CliWithController::cli(const QStringList& arguments)
{
    // The child inherits JACK_DEFAULT_SERVER and QUINTREL_MIDI_API=jack from JackServer.
    return runCli(QStringList{"--settings", TestPaths::cliSettings(path("settings.ini"))} +
                  arguments);
}

void tst_CliWithController::listShowsTheController()
{
    // The number 1 in the expected line is the one --controller takes in
    // controllerChosenByNumberOrSerial().
    const Run run = cli({"list"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QString("1: firmware 2.5.9, serial E2E-CLI, MIDI in \"Kalvor Quintrel "
                              "M70:out\", MIDI out \"Kalvor Quintrel M70:in\"\n"));
}

void tst_CliWithController::getEqualsTheSimulatorsImage()
{
    const Run run = cli({"get", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // buildRecord() turns the 1008-byte image into the 1010-byte form of a preset file, so the
    // whole file is compared and not just its settings. Hex text makes a mismatch readable in the
    // test log.
    QCOMPARE(readAll(path("backup.stm")).toHex(' '),
             PresetFile::buildRecord(m_sim.dumpImage()).toHex(' '));
}

// A backup, its JSON form with one setting edited, the edited preset sent: the controller
// then differs from the backup in exactly that setting.
void tst_CliWithController::oneEditedSettingGoesThroughBackupJsonAndSend()
{
    Run run = cli({"get", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = cli({"export", path("backup.stm"), "-o", path("backup.json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject document = QJsonDocument::fromJson(readAll(path("backup.json"))).object();
    // Only the note changes, from 64 to 62, so that a setting lost or altered by export or import
    // would appear as a further line in the diff below.
    QVERIFY(writeAll(path("edited.json"), BadPresetDocuments::text(BadPresetDocuments::changed(
                                              document, {"bank B", "pad 5", "note"}, 62))));
    run = cli({"import", path("edited.json"), "-o", path("edited.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = cli({"diff", path("backup.stm"), path("edited.stm")});
    // diff exits with 0 when nothing differs, 1 when something does and 2 when it cannot compare,
    // so 1 is the expected result here and not a failure.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ChangedNoteLine + "\n");

    run = cli({"send", path("edited.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The event shows that the configuration reached the simulator, so the image dumped next is
    // not one from before the send.
    QVERIFY(m_sim.waitForEvent("received config"));
    QCOMPARE(PresetFile::buildRecord(m_sim.dumpImage()), readAll(path("edited.stm")));

    // With one file, diff compares it with the controller: the file gives the old value, 64, and
    // the controller the new one, 62.
    run = cli({"diff", path("backup.stm")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ChangedNoteLine + "\n");
    run = cli({"diff", path("edited.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());

    run = cli({"send", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Bytes 7 to 1006 of the 1008 are compared, the same range the JSON diff test walks; the first
    // seven and the last one are left out. This also confirms that later tests find the starting
    // settings.
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), m_startImage.mid(7, 1000));
}

void tst_CliWithController::storeThatDoesNotStickFailsTheSendByName()
{
    Run run = cli({"get", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Set after the get, so the backup holds the true note 60. With the fault on, the simulator
    // stores 61 for it, and send can notice that only by comparing what the controller holds with
    // what it sent.
    QCOMPARE(m_sim.command("fault corrupt-store"), QString("ok"));

    run = cli({"send", path("backup.stm")});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the controller holds 1 setting other than it was sent:\n"
                              "  bank A / pad 1 / note: sent 60 (C4), controller holds 61 (C#4)\n"),
             qPrintable(run.err));
    // Standard output carries the success message, so a failed send must leave it empty.
    QVERIFY(run.out.isEmpty());
    // The fault has to go first, or this second send would store the wrong note again. The send
    // then puts note 60 back for the tests that follow.
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
    QCOMPARE(cli({"send", path("backup.stm")}).exitCode, 0);
}

// The form export writes goes to the controller as the preset it stands for.
void tst_CliWithController::sendTakesAJsonDocumentAsImportReadsIt()
{
    Run run = cli({"get", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = cli({"export", path("backup.stm"), "-o", path("backup.json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject document = QJsonDocument::fromJson(readAll(path("backup.json"))).object();
    QVERIFY(writeAll(path("edited.json"), BadPresetDocuments::text(BadPresetDocuments::changed(
                                              document, {"bank B", "pad 5", "note"}, 62))));
    // This file is never sent. It is the reference: sending the JSON document must leave the
    // controller with the same bytes that import makes of it.
    run = cli({"import", path("edited.json"), "-o", path("edited.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    run = cli({"send", path("edited.json")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, "the controller holds every setting of " + path("edited.json") + "\n");
    QCOMPARE(PresetFile::buildRecord(m_sim.dumpImage()).toHex(' '),
             readAll(path("edited.stm")).toHex(' '));
    run = cli({"diff", path("edited.json")});
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty(), qPrintable(run.out + run.err));
    // diff reads JSON documents as well, and the unedited one must give the same single line as
    // the .stm backup does in the test before.
    run = cli({"diff", path("backup.json")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, ChangedNoteLine + "\n");

    run = cli({"send", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), m_startImage.mid(7, 1000));
}

void tst_CliWithController::sendRefusesWhatIsNoPreset_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    const QByteArray preset = readAll(TestPaths::dataDir() + "/default-preset.stm");
    // A document is judged by its contents, so its message names the setting at fault. The other
    // rows are not JSON and are judged by their length.
    QJsonObject document = BadPresetDocuments::defaultDocument();
    QTest::newRow("a document with a fault")
        << BadPresetDocuments::text(
               BadPresetDocuments::changed(document, {"bank A", "pad 1", "channel"}, 17))
        << "bank A / pad 1 / channel: 17 is out of range";
    // The line has 15 bytes, and 100 of them make the 1500 in the message.
    QTest::newRow("notes in ASCII") << QByteArray("pads: 36 to 51\n").repeated(100)
                                    << "holds 1500 bytes, a preset exactly 1010";
    // One byte more than the 1010 of a preset: a file is not accepted for merely starting with a
    // valid one.
    QTest::newRow("a preset and more") << preset + "\n"
                                       << "holds 1011 bytes";
    QTest::newRow("a preset cut short") << preset.left(1000) << "holds 1000 bytes";
}

// Each refused before the controller is touched: it holds what it held.
void tst_CliWithController::sendRefusesWhatIsNoPreset()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QVERIFY(writeAll(path("file"), contents));
    // Dumped just before the send and not taken from m_startImage, so the test depends on no
    // earlier one having restored the settings.
    const QByteArray before = m_sim.dumpImage();

    const Run run = cli({"send", path("file")});

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(m_sim.dumpImage().toHex(' '), before.toHex(' '));
}

// Two names that are not valid UTF-8 both read as "\xEF\xBF\xBD.stm": the second get
// would replace the first one's file.
void tst_CliWithController::getOfNamesNotValidInTheEncodingWritesNothing()
{
    // A folder of its own, so that the listing at the end can demand that it is empty.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QByteArray& name : {QByteArray("\xFA.stm"), QByteArray("\xFB.stm")}) {
        // The names go in as raw bytes: 0xFA and 0xFB never occur in UTF-8, and a QString could
        // not carry them to the command unchanged.
        const Run run = runCliWithBytes(
            {"--settings", QFile::encodeName(TestPaths::cliSettings(path("settings.ini"))), "get",
             name},
            folder.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is not valid in this system's character encoding"),
                 qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also fail the
    // test.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_CliWithController::controllerFaultsFailTheGet_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");

    QTest::newRow("silent") << "no-reply"
                            << "the controller did not send its configuration within 700 ms";
    QTest::newRow("unknown reply") << "unknown-reply"
                                   << "the controller did not send its configuration within "
                                      "700 ms";
    // A short reply is an answer, though a bad one, so the command reports it at once and the
    // expected text holds no sign of a second request.
    QTest::newRow("cut short") << "short-reply"
                               << "the controller's configuration reply holds 101 bytes, not 1008";
    // Longer than any message of the controller: the MIDI input drops it, and says so; an
    // unanswered read is asked once more, so the controller's second answer goes the same way.
    const QString drop = "MIDI input: dropped a system-exclusive message of %1 bytes, longer "
                         "than the 1008 bytes the controller sends at most\nquintrel-cli: ";
    // The text ends each dropped message with the next line's "quintrel-cli: " because the test
    // puts that prefix only before the first. Both copies hold %1, and arg() replaces each
    // occurrence of it, so a single number fills the two lines.
    const QString dropped =
        drop + drop + "the controller did not send its configuration within 700 ms";
    QTest::newRow("ten times the image") << "long-reply" << dropped.arg(10008);
    QTest::newRow("an unfinished message joined to the reply")
        << "prefixed-reply" << dropped.arg(1315);
}

void tst_CliWithController::controllerFaultsFailTheGet()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QCOMPARE(m_sim.command("fault " + fault), QString("ok"));

    // The 700 here has to match the 700 ms in the expected messages.
    const Run run = cli({"--timeout", "700", "get", path("never.stm")});

    QCOMPARE(run.exitCode, 1);
    // The whole of standard error is compared, so an extra or repeated line fails the row as well.
    QCOMPARE(run.err, "quintrel-cli: " + message + "\n");
    QVERIFY(!QFile::exists(path("never.stm")));
}

void tst_CliWithController::noControllerFailsClearly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("get") << QStringList{"get", path("never.stm")};
    // The preset is a readable one, so diff can fail only for want of a controller.
    QTest::newRow("diff") << QStringList{"diff", TestPaths::dataDir() + "/default-preset.stm"};
}

void tst_CliWithController::noControllerFailsClearly()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));

    const Run run = cli(QStringList{"--timeout", "1000"} + arguments);

    // Plugged in again before the result is checked: a failed check returns from the function at
    // once and would leave the tests after it without a controller.
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));
    // diff, as diff and cmp, exits 2 when it cannot compare.
    QCOMPARE(run.exitCode, arguments.first() == "diff" ? 2 : 1);
    QCOMPARE(run.err, QString("quintrel-cli: no controller found: the MIDI system (jack) lists "
                              "no ports of \"Kalvor Quintrel M70\"\n"));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(path("never.stm")));
}

void tst_CliWithController::listAsJson()
{
    const Run run = cli({"list", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    // Text before or after the document would be a parse error, so this also shows that standard
    // output holds nothing but the JSON.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject expected{{"number", 1},
                               {"firmware", "2.5.9"},
                               {"serial", "E2E-CLI"},
                               {"input", "Kalvor Quintrel M70:out"},
                               {"output", "Kalvor Quintrel M70:in"}};
    QCOMPARE(document, QJsonObject({{"controllers", QJsonArray{expected}}}));
}

// The preset on standard output is the controller's image; diff --json against the
// controller gives each setting where a preset differs, with the values the simulator holds.
void tst_CliWithController::getToStandardOutputAndDiffAsJsonAgainstTheController()
{
    Run run = cli({"get", "-"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The preset itself is on standard output, and the "saved" line that get writes for a named
    // file must not appear.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QByteArray held = m_sim.dumpImage();
    QCOMPARE(run.outBytes.toHex(' '), PresetFile::buildRecord(held).toHex(' '));

    QByteArray edited = held;
    // Offset 20 * 5 + 7 + 2 = 109 is the note of pad index 20: five bytes for each pad before it,
    // after the seven that the loop below skips, and then the third byte of the pad.
    edited[20 * 5 + 7 + 2] = char(62);
    // Flipping the lowest bit makes the byte differ whatever it held, and leaves the top bit as it
    // was.
    edited[900] = char(uchar(held.at(900)) ^ 1);
    QVERIFY(writeAll(path("edited.stm"), PresetFile::buildRecord(edited)));
    run = cli({"--json", "diff", path("edited.stm")});
    QCOMPARE(run.exitCode, 1);
    const QJsonArray differences =
        QJsonDocument::fromJson(run.out.toUtf8()).object().value("differences").toArray();
    // Without this an empty list would pass the loop below, which would then check nothing.
    QVERIFY2(!differences.isEmpty(), qPrintable(run.out));
    QSet<int> offsets;
    // One direction: what is reported has to be true, with the file's byte as old and the
    // controller's as new.
    for (const QJsonValue& value : differences) {
        const QJsonObject difference = value.toObject();
        const int offset = difference.value("offset").toInt();
        offsets << offset;
        QCOMPARE(difference.value("old").toInt(), int(uchar(edited.at(offset))));
        QCOMPARE(difference.value("new").toInt(), int(uchar(held.at(offset))));
    }
    // The other direction: a byte that differs has to be reported. Here those are offsets 109 and
    // 900.
    for (int offset = 7; offset < 1007; ++offset)
        if (edited.at(offset) != held.at(offset))
            QVERIFY2(offsets.contains(offset), qPrintable(QString::number(offset)));

    // A file that cannot be read is a failed comparison, 2, and not a difference, 1. Standard
    // output stays empty even though JSON was asked for.
    run = cli({"diff", "--json", path("nowhere.stm")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
}

void tst_CliWithController::sendAsJsonAndQuiet()
{
    Run run = cli({"--quiet", "get", path("backup.stm")});
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty() && run.err.isEmpty(),
             qPrintable(run.out + run.err));
    run = cli({"get", path("backup.stm")});
    // get reports on standard error, which leaves standard output free for the preset when the
    // file is "-".
    QCOMPARE(run.err,
             "quintrel-cli: saved the controller's configuration in " + path("backup.stm") + "\n");
    QVERIFY(run.out.isEmpty());

    run = cli({"send", "--json", path("backup.stm")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object(),
             QJsonObject({{"verified", true}, {"differences", QJsonArray()}}));
    run = cli({"send", "--quiet", path("backup.stm")});
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty() && run.err.isEmpty(),
             qPrintable(run.out + run.err));

    // The fault is on for this one send. Clearing it does not undo the note 61 already stored,
    // which is why the test ends with a plain send of the backup.
    QCOMPARE(m_sim.command("fault corrupt-store"), QString("ok"));
    run = cli({"send", "--json", path("backup.stm")});
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
    QCOMPARE(run.exitCode, 1);
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(document.value("verified"), QJsonValue(false));
    const QJsonArray differences = document.value("differences").toArray();
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences.at(0).toObject().value("name").toString(),
             QString("bank A / pad 1 / note"));
    // newText is the value the controller holds, 61, where the preset sent has 60.
    QCOMPARE(differences.at(0).toObject().value("newText").toString(), QString("61 (C#4)"));
    QCOMPARE(cli({"send", path("backup.stm")}).exitCode, 0);
}

void tst_CliWithController::controllerChosenByNumberOrSerial_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("refusal");

    // The refusal column is read only when the status is not 0, so the rows that succeed leave it
    // empty.
    QTest::newRow("number") << "1" << 0 << "";
    QTest::newRow("serial") << "E2E-CLI" << 0 << "";
    QTest::newRow("number beyond") << "2" << 1 << "no controller is number 2";
    QTest::newRow("serial of none")
        << "E2E-XYZ" << 1 << "no controller is sending the serial number \"E2E-XYZ\"";
}

// A refusal lists the controllers present, as list does.
void tst_CliWithController::controllerChosenByNumberOrSerial()
{
    QFETCH(QString, choice);
    QFETCH(int, status);
    QFETCH(QString, refusal);

    const Run run = cli({"--controller", choice, "get", path("chosen.stm")});

    QCOMPARE(run.exitCode, status);
    // The file must exist exactly when the command succeeded. It is then removed, so that one
    // row's file cannot answer for the next.
    QCOMPARE(QFile::exists(path("chosen.stm")), status == 0);
    QFile::remove(path("chosen.stm"));
    if (status != 0) {
        QVERIFY2(run.err.startsWith("quintrel-cli: " + refusal), qPrintable(run.err));
        QVERIFY2(run.err.contains("\n  1: firmware 2.5.9, serial E2E-CLI, MIDI in"),
                 qPrintable(run.err));
    }
}

// Polls the process every 20 ms and hands over all of standard error so far, not just the new
// part, so a phrase split between two reads is still found. onError is called on each round even
// when nothing new has come, and controllerListedLateIsFound() relies on that for its timing. What
// arrives after the last round goes into the result but not to onError, and outBytes is not
// filled.
Run tst_CliWithController::cliWatching(const QStringList& arguments,
                                       const std::function<void(const QByteArray&)>& onError)
{
    QProcess process;
    process.start(TestPaths::cli(),
                  QStringList{"--settings", TestPaths::cliSettings(path("settings.ini"))} +
                      arguments);
    Run run;
    QByteArray err;
    const QDeadlineTimer deadline(30000);
    while (!process.waitForFinished(20)) {
        // waitForFinished() also returns false when the process could not start; the state check
        // ends the loop then, instead of going round until the 30 s are over. In both cases the
        // caller gets a Run with nothing filled in.
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        err += process.readAllStandardError();
        onError(err);
    }
    err += process.readAllStandardError();
    // A crash has no exit code of its own and is given as -1, which no test takes for an expected
    // result.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(err);
    return run;
}

// A request that goes unanswered (lost on its way, or its answer held up behind a JACK server
// that stopped its cycles) is asked once more, and the answer to that is taken.
void tst_CliWithController::unansweredReadIsAskedOnceMore()
{
    QCOMPARE(m_sim.command("fault no-reply"), QString("ok"));
    bool answering = false;
    // --verbose is there for the "asking once more" line, which the plain runs in
    // controllerFaultsFailTheGet() do not print.
    const Run run = cliWatching({"--verbose", "--timeout", "1000", "get", path("asked-twice.stm")},
                                [&](const QByteArray& err) {
                                    // Runs on each poll, so the flag keeps the command from being
                                    // sent again once the simulator has said ok; after another
                                    // reply it is tried again on the next poll.
                                    if (!answering && err.contains("asking once more"))
                                        answering = m_sim.command("fault none") == "ok";
                                });

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Shows that the success came by way of the second request: the flag is set only after the
    // command announced it.
    QVERIFY(answering);
    QCOMPARE(readAll(path("asked-twice.stm")).toHex(' '),
             PresetFile::buildRecord(m_sim.dumpImage()).toHex(' '));
}

// A controller whose ports are not listed yet when the command starts (a MIDI system that did
// not take the command's own clients at once lists nothing) is looked for again.
void tst_CliWithController::controllerListedLateIsFound()
{
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    bool plugged = false;
    // Started before the process, so the 500 ms include its launch. The ports thus appear while
    // the command is searching, well within its 3000 ms.
    QElapsedTimer sinceStart;
    sinceStart.start();
    const Run run =
        cliWatching({"--timeout", "3000", "get", path("listed-late.stm")}, [&](const QByteArray&) {
            if (!plugged && sinceStart.elapsed() > 500)
                plugged = m_sim.command("plug") == "ok plugged";
        });
    // If the command ended before the ports were plugged in, they are plugged in here, ahead of
    // the checks that may return, so that the simulator is not left without them.
    if (!plugged)
        QCOMPARE(m_sim.command("plug"), QString("ok plugged"));

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(readAll(path("listed-late.stm")).toHex(' '),
             PresetFile::buildRecord(m_sim.dumpImage()).toHex(' '));
}

QTEST_GUILESS_MAIN(tst_CliWithController)
#include "tst_CliWithController.moc"
