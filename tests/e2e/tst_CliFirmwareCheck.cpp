// quintrel-cli firmware-check and firmware-update --online as processes, against a real FTP
// server on 127.0.0.1 and quintrel-sim (with its update mode) on a private JACK server.

#include "support/CliProcess.h"
#include "support/FaultyFtpServer.h"
#include "support/FirmwareServer.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 1865 bytes: 30 runs of 62 and 5 over, so the last piece is a short one when cut by 62. i * 31
// alone would repeat every 256 bytes; i / 113 shifts the later rounds, so byte 0 is 0 but byte 256
// is 2, and a block that is lost or sent twice changes the content.
QByteArray firmwareBytes()
{
    QByteArray bytes(62 * 30 + 5, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + i / 113) & 0xFF);
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

// Tests publish an offer on an FTP server, run the CLI as a separate process through cli() and
// check its exit status, its output and what reached the simulator. One JACK server, one simulator
// and one firmware server last for the whole class, while init() resets the files between tests.
// Tests that need a stopped or faulty server start their own and write its settings over the
// shared settings file.
class tst_CliFirmwareCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void checkShowsTheControllerAndTheOffer_data();
    void checkShowsTheControllerAndTheOffer();
    void checkFailsWhenTheServerIsDown();
    void onlineUpdateWritesTheDownloadedFirmware();
    void onlineUpdateRefusesWhatItCannotUse_data();
    void onlineUpdateRefusesWhatItCannotUse();
    void onlineUpdateRefusesAHalfDownload();
    void aServerThatTakesTooLongIsNamed_data();
    void aServerThatTakesTooLongIsNamed();

private:
    Run cli(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Holds the settings file, the simulator's socket and output file, and the CLI's downloads.
    // Declared first, so it is destroyed after the members whose processes use it.
    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    FirmwareServer m_server;
};

void tst_CliFirmwareCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
    QVERIFY(m_server.start());
    m_server.writeSettingsFile(path("settings.ini"));
    QVERIFY(m_jack.start());
    // 2.4.6 is the version that the offers in the tests are measured against. The socket path must
    // match the one that cli() passes on.
    QVERIFY(m_sim.start({"--version", "2.4.6", "--hid-socket", path("hid.sock"), "--firmware-out",
                         path("received.bin")}));
}

void tst_CliFirmwareCheck::cleanupTestCase()
{
    m_sim.stop();
    m_jack.stop();
    m_server.stop();
}

// Several tests check that no firmware was downloaded or received, so files from an earlier test
// must be gone. The settings are written anew because a test may have pointed them at its own
// server.
void tst_CliFirmwareCheck::init()
{
    QDir(path("data")).removeRecursively();
    QFile::remove(path("received.bin"));
    m_server.writeSettingsFile(path("settings.ini"));
}

// The environment leads the CLI to the simulator's update-mode socket and puts its downloads under
// the test's own directory, so the user's data directory is not touched.
Run tst_CliFirmwareCheck::cli(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUINTREL_HID", "sim:" + path("hid.sock"));
    environment.insert("XDG_DATA_HOME", path("data"));
    return runCli(QStringList{"--settings", TestPaths::cliSettings(path("settings.ini"))} +
                      arguments,
                  120000, environment);
}

void tst_CliFirmwareCheck::checkShowsTheControllerAndTheOffer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("output");

    // The expected output shows the two published lines of notes indented by two spaces.
    const QString notes = "notes:\n  Faster pads.\n  Brighter LEDs.\n";
    QTest::newRow("newer") << "2.5.0"
                           << "m70.bin"
                           << "controller: 2.4.6\noffered: 2.5.0 (m70.bin)\n" + notes;
    // An offer that is not newer still counts as a successful check, but neither its file name nor
    // its notes are printed.
    QTest::newRow("same") << "2.4.6"
                          << "m70.bin"
                          << "controller: 2.4.6\nup to date\n";
    QTest::newRow("older") << "2.3.9"
                           << "m70.bin"
                           << "controller: 2.4.6\nup to date\n";
    // The parts are numbers: 10 comes after 4 and 6, though "10" sorts before them as text.
    QTest::newRow("newer by number") << "2.10.0"
                                     << "m70.bin"
                                     << "controller: 2.4.6\noffered: 2.10.0 (m70.bin)\n" + notes;
    // Compared as text, "10" would come before "6" and this offer would be missed.
    QTest::newRow("newer patch by number")
        << "2.4.10"
        << "m70.bin"
        << "controller: 2.4.6\noffered: 2.4.10 (m70.bin)\n" + notes;
    // The first part decides: 1 is less than 2, so the 10 against 4 in the second part must not
    // count.
    QTest::newRow("older by number") << "1.10.0"
                                     << "m70.bin"
                                     << "controller: 2.4.6\nup to date\n";
    // A file name that reads like a marker is still a file name.
    QTest::newRow("file named null") << "2.5.0"
                                     << "null"
                                     << "controller: 2.4.6\noffered: 2.5.0 (null)\n" + notes;
}

void tst_CliFirmwareCheck::checkShowsTheControllerAndTheOffer()
{
    QFETCH(QString, offered);
    QFETCH(QString, name);
    QFETCH(QString, output);
    m_server.publishDescription(
        FirmwareServer::description(name, offered, "Faster pads.\nBrighter LEDs.\n"));
    const Run run = cli({"firmware-check"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, output);
}

void tst_CliFirmwareCheck::checkFailsWhenTheServerIsDown()
{
    // Started and stopped again, so that the settings name a server that has gone.
    FirmwareServer down;
    QVERIFY(down.start());
    down.writeSettingsFile(path("settings.ini"));
    down.stop();
    const Run run = cli({"firmware-check"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("firmware check failed: The firmware server cannot be reached"),
             qPrintable(run.err));
}

void tst_CliFirmwareCheck::onlineUpdateWritesTheDownloadedFirmware()
{
    const QByteArray firmware = firmwareBytes();
    m_server.publishFile("m70-2.5.0.bin", firmware);
    m_server.publishDescription(
        FirmwareServer::description("m70-2.5.0.bin", "2.5.0", "", sha256(firmware)));
    const Run run = cli({"firmware-update", "--online"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(m_sim.waitForEvent("update mode"));
    // The simulator writes the received firmware before it leaves update mode, so the file is read
    // only after this event.
    QVERIFY(m_sim.waitForEvent("normal mode", 10000));
    QFile received(path("received.bin"));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll().toHex(), firmware.toHex());
    // The downloaded copy stays in the data directory after the update.
    QFile downloaded(path("data/Kalvor/quintrel-editor/m70-2.5.0.bin"));
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), firmware);
}

void tst_CliFirmwareCheck::onlineUpdateRefusesWhatItCannotUse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ver");
    // When true, the description carries a hash that does not belong to the published file.
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<QString>("message");

    QTest::newRow("nothing newer")
        << "m70.bin"
        << "2.4.6" << false << "the controller's firmware 2.4.6 is up to date";
    QTest::newRow("hash mismatch") << "m70.bin"
                                   << "2.5.0" << true
                                   << "firmware download failed: The downloaded firmware is "
                                      "damaged";
    // The name would lead out of the download directory. The message is that of the check, so the
    // offer is turned down before a download begins.
    QTest::newRow("traversal name")
        << "../m70.bin"
        << "2.5.0" << false
        << "firmware check failed: The firmware server offered a file that cannot be downloaded";
}

void tst_CliFirmwareCheck::onlineUpdateRefusesWhatItCannotUse()
{
    QFETCH(QString, name);
    QFETCH(QString, ver);
    QFETCH(bool, tampered);
    QFETCH(QString, message);
    const QByteArray firmware = firmwareBytes();
    m_server.publishFile("m70.bin", firmware);
    // The hash of the firmware plus one byte stands in for damage: the file itself is served
    // intact but no longer matches. It is published as m70.bin in all rows, also where the
    // description names ../m70.bin.
    m_server.publishDescription(
        FirmwareServer::description(name, ver, "", sha256(tampered ? firmware + "x" : firmware)));
    const Run run = cli({"firmware-update", "--online"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Gives a wrongly started update a second to show itself. The checks after it make sure that
    // no firmware reached the simulator and that no .bin file is left among the downloads; a
    // directory that was never made counts as empty.
    QVERIFY(!m_sim.waitForEvent("update mode", 1000));
    QVERIFY(!QFile::exists(path("received.bin")));
    QVERIFY(QDir(path("data/Kalvor/quintrel-editor")).entryList({"*.bin"}, QDir::Files).isEmpty());
}

// The server announces 65 536 bytes, sends half and says the transfer is complete.
void tst_CliFirmwareCheck::onlineUpdateRefusesAHalfDownload()
{
    FaultyFtpServer server;
    QVERIFY(server.start({"--send", "32768"}));
    server.writeSettingsFile(path("settings.ini"));
    QByteArray firmware(65536, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 7);
    server.publishFile("m70.bin", firmware);
    // No hash is passed here, unlike in the other update tests, so it is the missing 32768 bytes
    // that must give the damage away.
    server.publishDescription(FirmwareServer::description("m70.bin", "2.5.0", ""));
    const Run run = cli({"firmware-update", "--online"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("firmware download failed: The downloaded firmware is damaged"),
             qPrintable(run.err));
    QVERIFY(!run.err.contains("the controller took all of"));
    QVERIFY(!m_sim.waitForEvent("update mode", 1000));
    QVERIFY(!QFile::exists(path("received.bin")));
    QVERIFY(QDir(path("data/Kalvor/quintrel-editor")).entryList({"*.bin"}, QDir::Files).isEmpty());
}

void tst_CliFirmwareCheck::aServerThatTakesTooLongIsNamed_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<QStringList>("command");
    // An empty name leaves the settings as the server wrote them, and `value` is then unused.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");

    // At the settings' defaults: the stall limit (20 s) ends it, before the check's 30 s.
    QTest::newRow("silent server")
        << QStringList{"--silent"} << QStringList{"firmware-check"} << "" << 0
        << "firmware check failed: The firmware server does not answer";
    // A byte each second keeps the 20 s stall limit from running out, so the limit on the whole
    // check has to end this one. It is cut to 3 s to keep the test short.
    QTest::newRow("check at one byte a second")
        << QStringList{"--describe-rate", "1"} << QStringList{"firmware-check"}
        << "Firmware/CheckTimeoutMs" << 3000
        << "firmware check failed: The firmware server is too slow";
    // The check gets through here and the transfer of the firmware fails, which the start of the
    // message must show.
    QTest::newRow("dropped download")
        << QStringList{"--drop-after", "100"} << QStringList{"firmware-update", "--online"}
        << "Firmware/StallTimeoutMs" << 2000
        << "firmware download failed: The connection to the firmware server was dropped";
}

void tst_CliFirmwareCheck::aServerThatTakesTooLongIsNamed()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(QStringList, command);
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(QString, message);
    FaultyFtpServer server;
    QVERIFY(server.start(serverOptions));
    server.writeSettingsFile(path("settings.ini"));
    if (!setting.isEmpty()) {
        // The inner scope matters: QSettings writes the file at the latest when it is destroyed,
        // and the CLI reads it in another process right afterwards.
        QSettings settings(path("settings.ini"), QSettings::IniFormat);
        settings.setValue(setting, value);
    }
    server.publishFile("m70.bin", firmwareBytes());
    server.publishDescription(
        FirmwareServer::description("m70.bin", "2.5.0", "", sha256(firmwareBytes())));
    const Run run = cli(command);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Whichever limit ended the command, the controller must not have been put into update mode.
    QVERIFY(!m_sim.waitForEvent("update mode", 1000));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_CliFirmwareCheck)
#include "tst_CliFirmwareCheck.moc"
