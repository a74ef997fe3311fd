/*
 * Runs the update command against a freshly started simulator for each data row and judges it by
 * exit code, output and the files left in a temporary folder. The two processes meet at a socket
 * path in that folder, given to the simulator as an argument and to the command through an
 * environment variable. A test starts the simulator with the row's fault, writes the firmware file
 * and then runs the command. The JACK server is shared by the rows and has to run before the first
 * simulator starts.
 */
#include "model/PresetFile.h"
#include "support/CliProcess.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same size gives the same bytes, so a test can compare against them without a stored file.
// Each byte is the top eight bits of a 32-bit linear congruential step, whose unsigned overflow
// wraps by definition. Constant filler would let a lost or swapped block pass the comparison.
QByteArray firmwareOf(int size)
{
    QByteArray bytes(size, '\0');
    quint32 value = 0x12345678;
    for (int i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        bytes[i] = char(value >> 24);
    }
    return bytes;
}

} // namespace

/// quintrel-cli firmware-update as a process against quintrel-sim's update mode, on a private
/// JACK server: what the controller receives, the backup beside it, and the failures.
class tst_CliFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firmwareArrivesWholeAndTheConfigurationIsKept_data();
    void firmwareArrivesWholeAndTheConfigurationIsKept();
    void failuresExitWithOne_data();
    void failuresExitWithOne();

private:
    Run cli(const QStringList& arguments);
    bool startSim(const QString& fault);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dataFolder() const { return path("data/Kalvor/quintrel-editor"); }
    QStringList backups() const;

    QTemporaryDir m_dir;
    JackServer m_jack;
    std::unique_ptr<SimProcess> m_sim;
};

void tst_CliFirmwareUpdate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
    QVERIFY(m_jack.start());
    QCOMPARE(qgetenv("QUINTREL_MIDI_API"), QByteArray("jack"));
}

void tst_CliFirmwareUpdate::init()
{
    // With the last row's backups and received image gone, a count of one backup, or a missing
    // received.bin, speaks for the current run alone.
    QDir(path("data")).removeRecursively();
    QFile::remove(path("received.bin"));
    m_sim = std::make_unique<SimProcess>();
}

void tst_CliFirmwareUpdate::cleanup()
{
    m_sim->stop();
    m_sim.reset();
}

void tst_CliFirmwareUpdate::cleanupTestCase()
{
    m_jack.stop();
}

// Called by the tests and not by init(), because the fault is a start argument that comes from the
// data row. The socket path has to be the one cli() puts into QUINTREL_HID.
bool tst_CliFirmwareUpdate::startSim(const QString& fault)
{
    return m_sim->start({"--version", "3.1.4", "--hid-socket", path("hid.sock"), "--firmware-out",
                         path("received.bin"), "--fault", fault});
}

QStringList tst_CliFirmwareUpdate::backups() const
{
    // A folder that does not exist gives an empty list, so check the size before taking first().
    return QDir(dataFolder()).entryList({"before-update-*.stm"}, QDir::Files);
}

Run tst_CliFirmwareUpdate::cli(const QStringList& arguments)
{
    // Copied at the time of the call, so it holds what initTestCase() found set for JACK.
    // XDG_DATA_HOME moves the command's data folder into the temporary one, where dataFolder()
    // looks for the backup.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUINTREL_HID", "sim:" + path("hid.sock"));
    environment.insert("XDG_DATA_HOME", path("data"));
    return runCli(QStringList{"--settings", TestPaths::cliSettings(path("settings.ini"))} +
                      arguments,
                  120000, environment);
}

void tst_CliFirmwareUpdate::firmwareArrivesWholeAndTheConfigurationIsKept_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("prompt controller") << "none";
    // Every handshake reply comes 300 ms late, within the wait for it.
    QTest::newRow("slow replies") << "slow-hid";
}

void tst_CliFirmwareUpdate::firmwareArrivesWholeAndTheConfigurationIsKept()
{
    QFETCH(QString, fault);
    QVERIFY(startSim(fault));
    // Taken before the command runs: the backup has to hold the configuration from before the
    // update.
    const QByteArray before = m_sim->dumpImage();
    QCOMPARE(before.size(), 1008);
    // 62 * 40 + 17 = 2497 bytes, so the length is no multiple of 62 and a dropped or padded tail
    // shows up in the comparison.
    const QByteArray firmware = firmwareOf(62 * 40 + 17);
    QFile file(path("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(firmware.size()));
    file.close();

    const Run run = cli({"firmware-update", path("firmware.bin")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(readAll(path("received.bin")).toHex(), firmware.toHex());
    QCOMPARE(backups().size(), 1);
    QCOMPARE(readAll(dataFolder() + "/" + backups().first()).toHex(' '),
             PresetFile::buildRecord(before).toHex(' '));
    QVERIFY2(run.err.contains("firmware update: 50 %"), qPrintable(run.err));
    QCOMPARE(run.out, QString("the controller is back with firmware 3.1.4\n"));
}

void tst_CliFirmwareUpdate::failuresExitWithOne_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("firmwareFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("rejected erase")
        << "rejected-erase"
        << "firmware.bin"
        << "firmware update failed: The controller refused to erase its firmware";
    // Twelve status requests a second apart, not the watchdog's 50 s.
    QTest::newRow("silent controller") << "hid-silence"
                                       << "firmware.bin"
                                       << "firmware update failed: The controller does not answer";
    // Ended by the write that failed, not by the watchdog 50 s later.
    QTest::newRow("unplugged in the middle") << "hid-unplug"
                                             << "firmware.bin"
                                             << "the controller did not take the data report";
    // One byte over the default limit, refused before the controller is asked anything.
    QTest::newRow("too large") << "none"
                               << "large.bin"
                               << "has 1048577 bytes, more than the 1048576";
    // Refused like the row above: the test expects no update mode for either file.
    QTest::newRow("empty file") << "none"
                                << "empty.bin"
                                << "holds no firmware";
}

void tst_CliFirmwareUpdate::failuresExitWithOne()
{
    QFETCH(QString, fault);
    QFETCH(QString, firmwareFile);
    QFETCH(QString, reason);
    QVERIFY(startSim(fault));
    QFile firmware(path("firmware.bin"));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(firmwareOf(62 * 40));
    firmware.close();
    // The three files are written for each row, and firmwareFile picks the one that is sent.
    QFile empty(path("empty.bin"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile large(path("large.bin"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    large.write(firmwareOf(1024 * 1024 + 1));
    large.close();

    const Run run = cli({"firmware-update", path(firmwareFile)});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // Holds for the faults in mid-transfer too: a partly received image must not be left as a
    // file.
    QVERIFY(!QFile::exists(path("received.bin")));
    QVERIFY2(!run.err.contains("no progress for"), qPrintable(run.err));
    // The rows with a refused file must not reach update mode. Proving that an event stays away
    // costs the full second of waiting, so the other rows skip it.
    if (firmwareFile != "firmware.bin")
        QVERIFY(!m_sim->waitForEvent("update mode", 1000));
}

QTEST_GUILESS_MAIN(tst_CliFirmwareUpdate)
#include "tst_CliFirmwareUpdate.moc"
