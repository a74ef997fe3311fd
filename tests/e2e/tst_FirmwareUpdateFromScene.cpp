// The firmware update as the user runs it: help dialog, "firmware updates", the progress
// dialog's offer and confirmation, against a real FTP server on 127.0.0.1 and quintrel-sim
// on a private JACK server. Whatever goes wrong on the server's side ends in the dialog's
// failure text, and the controller is never asked to leave normal mode.

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/MyFtp.h"
#include "midi/DeviceExchange.h"
#include "support/EnglishScene.h"
#include "support/FaultyFtpServer.h"
#include "support/FirmwareServer.h"
#include "support/JackServer.h"
#include "support/SceneDriver.h"
#include "support/SimProcess.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

constexpr int PresenceTimeoutMs = Waits::midiAnswerMs;
constexpr int ServerTimeoutMs = 15000;
// Covers the download and the transfer to the controller together, as
// completeUpdateFromTheHelpDialog() waits for both at once.
constexpr int UpdateTimeoutMs = 60000;
// Long enough for the update-mode request to reach the simulator, had it been sent.
constexpr int QuietMs = 1500;

QByteArray firmwareBytes()
{
    // 2497 bytes: forty runs of 62 and a rest of 17, so the end of the file does not fall on a
    // multiple of 62.
    QByteArray bytes(62 * 40 + 17, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13 + i / 97) & 0xFF);
    return bytes;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

// One window, one simulator and one JACK server serve all tests, so the state of the controller
// and of the dialogs carries over from test to test. A test that unplugs the controller has to
// bring it back, and the one that updates it has to stay last, as the slots run in the order of
// their declaration.
class tst_FirmwareUpdateFromScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void newerFirmwareIsOffered();
    void currentFirmwareIsNotOffered();
    void serverFailureEndsInTheFailureText_data();
    void serverFailureEndsInTheFailureText();
    void halfADownloadIsRefused();
    void closingTheDialogCancelsTheCheck();
    void withoutAControllerNothingIsOffered();
    void completeUpdateFromTheHelpDialog();

private:
    void startCheckFromTheHelpDialog();
    MyFtp* ftp() const;
    FirmwareUpdate* firmwareUpdate() const;
    bool isShown(const QString& name) const { return m_scene->isShown(name); }
    QString textOf(const QString& name) const { return m_scene->textOf(name); }
    // The simulator gets this path as --firmware-out, so the file's existence tells whether
    // firmware arrived.
    QString received() const { return m_dir.filePath("received.bin"); }

    // Members are destroyed in reverse order: the scene driver goes before the window it works on,
    // and this folder, which holds the settings, the socket and the received file, goes last.
    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    FirmwareServer m_server;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SceneDriver> m_scene;
};

void tst_FirmwareUpdateFromScene::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Has to precede both configureSettings() and the main window, so that neither works with the
    // user's own settings.
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    rememberEnglishScene(m_dir.path());
    QVERIFY(m_server.start());
    m_server.configureSettings();
    // Names the same socket as the simulator's --hid-socket below. It is set before the main
    // window exists, so the window never runs without it.
    qputenv("QUINTREL_HID", ("sim:" + m_dir.filePath("hid.sock")).toLocal8Bit());
    QVERIFY(m_jack.start());
    QVERIFY(
        m_sim.start({"--hid-socket", m_dir.filePath("hid.sock"), "--firmware-out", received()}));
    m_window = std::make_unique<MainWindow>();
    m_scene = std::make_unique<SceneDriver>(*m_window);
    QVERIFY(m_scene->window());
    QVERIFY(QTest::qWaitForWindowExposed(m_scene->window()));
    // The version can only be asked for once the application has found the controller.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), PresenceTimeoutMs);
    // The version the check compares with, as the About entry reads it: the configuration
    // that follows the version makes the scene and MyFtp take it.
    m_window->getVerData();
    m_window->getData();
    // 1.2.3 is the version every test compares with: 1.3.0 and 1.10.0 are offered, 1.2.3 is not.
    // Without this wait a first check could run while no version is known and be refused.
    QTRY_COMPARE_WITH_TIMEOUT(ftp()->currentVersion(), QString("1.2.3"), PresenceTimeoutMs);
}

void tst_FirmwareUpdateFromScene::cleanupTestCase()
{
    // Taken down from the user's side to the server's: the driver before its window, the window
    // before the simulator and the JACK server it talks through.
    m_scene.reset();
    m_window.reset();
    m_sim.stop();
    m_jack.stop();
    m_server.stop();
}

void tst_FirmwareUpdateFromScene::init()
{
    m_server.configureSettings();
}

void tst_FirmwareUpdateFromScene::cleanup()
{
    // Closing the progress dialog also cancels a check that still runs, so a test that failed
    // halfway does not leave its request to the next one.
    for (const char* name : {"progressDialog", "helpDialog"})
        QMetaObject::invokeMethod(m_scene->object(name), "close");
    // The next test must not find the old dialog on screen, or its waits for btnSure or textNewest
    // could be met by an earlier result.
    QTRY_VERIFY(!m_scene->object("progressDialog")->property("visible").toBool());
}

// Takes the user's way to a check and returns once the progress dialog is open; the answer may
// still be to come, so callers wait for it. A QVERIFY that fails here leaves only this helper: the
// test is marked as failed, but its remaining lines still run.
void tst_FirmwareUpdateFromScene::startCheckFromTheHelpDialog()
{
    QObject* help = m_scene->object("helpDialog");
    QVERIFY(help);
    QMetaObject::invokeMethod(help, "show");
    QTRY_VERIFY(help->property("opened").toBool());
    QVERIFY(m_scene->click("btnUpdate"));
    QObject* progress = m_scene->object("progressDialog");
    QTRY_VERIFY(progress->property("opened").toBool());
}

MyFtp* tst_FirmwareUpdateFromScene::ftp() const
{
    // The very object the scene works with, so tests see the state the dialog sees. The cast gives
    // null when the name is unknown or belongs to another type.
    return qobject_cast<MyFtp*>(m_scene->contextObject("Ftp"));
}

FirmwareUpdate* tst_FirmwareUpdateFromScene::firmwareUpdate() const
{
    return qobject_cast<FirmwareUpdate*>(m_scene->contextObject("FirmwareUpdate"));
}

void tst_FirmwareUpdateFromScene::newerFirmwareIsOffered()
{
    m_server.publishDescription(
        FirmwareServer::description("m70-1.3.0.bin", "1.3.0", "Faster pads.\nBrighter LEDs."));
    startCheckFromTheHelpDialog();
    QTRY_VERIFY_WITH_TIMEOUT(isShown("btnSure"), ServerTimeoutMs);
    QVERIFY(!isShown("busyIndicator"));
    QVERIFY(isShown("textHint"));
    // Name, version and notes form one text, and the line break within the notes is kept.
    QCOMPARE(textOf("textArea"), QString("Firmware name:m70-1.3.0.bin\nVersion No.:1.3.0\n"
                                         "Faster pads.\nBrighter LEDs."));
}

void tst_FirmwareUpdateFromScene::halfADownloadIsRefused()
{
    FaultyFtpServer server;
    // Half of the 65536 bytes are sent. The description has no hash and no length, so the size
    // announced by the server is what gives the fault away.
    QVERIFY(server.start({"--send", "32768"}));
    server.configureSettings();
    server.publishFile("m70-1.10.0.bin", QByteArray(65536, '\x5a'));
    // 1.10.0 is newer than the controller's 1.2.3, though "10" sorts before "2" as text.
    server.publishDescription(FirmwareServer::description("m70-1.10.0.bin", "1.10.0", ""));
    QSignalSpy outcomes(firmwareUpdate(), &FirmwareUpdate::transStatus);
    startCheckFromTheHelpDialog();
    QTRY_VERIFY_WITH_TIMEOUT(isShown("btnSure"), ServerTimeoutMs);
    QVERIFY(m_scene->click("btnSure"));
    QTRY_VERIFY_WITH_TIMEOUT(isShown("textNewest"), ServerTimeoutMs);
    QCOMPARE(textOf("textNewest"),
             QString("Firmware upgrade failed!\nThe downloaded firmware is damaged"));
    // Passes only after the full QuietMs without the event: that is the proof that no request for
    // update mode was sent.
    QVERIFY(!m_sim.waitForEvent("update mode", QuietMs));
    // The failure text stems from the download; the update itself never started and so reports no
    // outcome.
    QCOMPARE(outcomes.count(), 0);
    m_server.configureSettings();
}

// A server that never answers holds the check only until the user closes the dialog; the next
// click asks again.
void tst_FirmwareUpdateFromScene::closingTheDialogCancelsTheCheck()
{
    FaultyFtpServer silent;
    QVERIFY(silent.start({"--silent"}));
    silent.configureSettings();
    startCheckFromTheHelpDialog();
    QTRY_VERIFY(ftp()->isBusy());
    QVERIFY(isShown("busyIndicator"));
    // As its close button does.
    QVERIFY(QMetaObject::invokeMethod(m_scene->object("progressDialog"), "close"));
    QTRY_VERIFY(!m_scene->object("progressDialog")->property("visible").toBool());
    // Not waited for: once the dialog has gone, the check must already be over.
    QVERIFY(!ftp()->isBusy());

    m_server.configureSettings();
    m_server.publishDescription(FirmwareServer::description("m70-1.3.0.bin", "1.3.0", "notes"));
    // The help dialog is still open beneath, so its button can be clicked again without
    // startCheckFromTheHelpDialog().
    QVERIFY(m_scene->click("btnUpdate"));
    QTRY_VERIFY(m_scene->object("progressDialog")->property("opened").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(isShown("btnSure"), ServerTimeoutMs);
}

void tst_FirmwareUpdateFromScene::withoutAControllerNothingIsOffered()
{
    m_server.publishDescription(FirmwareServer::description("m70-1.3.0.bin", "1.3.0", "notes"));
    QVERIFY(m_sim.command("unplug").startsWith("ok"));
    // The check has to start after the application has noticed the loss; earlier it would still
    // know the old version and ask the server.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->deviceExchange()->isConnected(), PresenceTimeoutMs);
    startCheckFromTheHelpDialog();
    QTRY_VERIFY(isShown("textNewest"));
    QCOMPARE(textOf("textNewest"), QString("No controller is connected"));
    QVERIFY(!isShown("btnSure"));
    QVERIFY(!isShown("busyIndicator"));

    // The later tests share this controller. After the reconnect the version has to be read again,
    // since their checks compare with it.
    QVERIFY(m_sim.command("plug").startsWith("ok"));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), PresenceTimeoutMs);
    m_window->getVerData();
    m_window->getData();
    QTRY_COMPARE_WITH_TIMEOUT(ftp()->currentVersion(), QString("1.2.3"), PresenceTimeoutMs);
}

void tst_FirmwareUpdateFromScene::currentFirmwareIsNotOffered()
{
    // The same version as the controller's: only a newer one is offered, an equal one is not.
    m_server.publishDescription(FirmwareServer::description("m70-1.2.3.bin", "1.2.3", "same"));
    startCheckFromTheHelpDialog();
    QTRY_VERIFY_WITH_TIMEOUT(isShown("textNewest"), ServerTimeoutMs);
    QCOMPARE(textOf("textNewest"),
             QString("Currently it is the latest version, no need to upgrade!"));
    QVERIFY(!isShown("btnSure"));
    QVERIFY(!isShown("busyIndicator"));
}

void tst_FirmwareUpdateFromScene::serverFailureEndsInTheFailureText_data()
{
    QTest::addColumn<QString>("fault");
    // Tells when the fault shows: a mismatching hash is known only after the download, so that row
    // first gets an offer and confirms it; the other two fail in the check.
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("text");

    QTest::newRow("server down") << "down" << false << "The firmware server cannot be reached";
    QTest::newRow("traversal name")
        << "traversal" << false << "The firmware server offered a file that cannot be downloaded";
    QTest::newRow("hash mismatch") << "hash" << true
                                   << "Firmware upgrade failed!\nThe downloaded firmware is "
                                      "damaged";
}

void tst_FirmwareUpdateFromScene::serverFailureEndsInTheFailureText()
{
    QFETCH(QString, fault);
    QFETCH(bool, offered);
    QFETCH(QString, text);

    const QByteArray firmware = firmwareBytes();
    m_server.publishFile("m70-1.3.0.bin", firmware);
    // Each row spoils one thing only. The hash fits the file except in the "hash" row, where it is
    // made from longer content, so no other fault can cause the expected text.
    m_server.publishDescription(FirmwareServer::description(
        fault == "traversal" ? "../../m70-1.3.0.bin" : "m70-1.3.0.bin", "1.3.0", "notes",
        sha256(fault == "hash" ? firmware + "tampered" : firmware)));
    FirmwareServer down;
    // The port of a server that has just stopped, so the connection is refused; init() restores
    // the setting before the next row.
    if (fault == "down") {
        QVERIFY(down.start());
        const quint16 port = down.port();
        down.stop();
        AppSettings().setValue("Firmware/Port", int(port));
    }
    QSignalSpy outcomes(firmwareUpdate(), &FirmwareUpdate::transStatus);

    startCheckFromTheHelpDialog();
    if (offered) {
        QTRY_VERIFY_WITH_TIMEOUT(isShown("btnSure"), ServerTimeoutMs);
        QVERIFY(m_scene->click("btnSure"));
        // Checked without waiting: the click itself has to switch the dialog from the offer to the
        // progress bar.
        QVERIFY(isShown("progressBarDownload"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(isShown("textNewest"), ServerTimeoutMs);
    QCOMPARE(textOf("textNewest"), text);
    QVERIFY(!isShown("busyIndicator"));
    QVERIFY(!isShown("progressBarDownload"));
    QVERIFY(!isShown("btnSure"));

    // Nothing reached the controller: it stays in normal mode and received no firmware.
    QVERIFY(!m_sim.waitForEvent("update mode", QuietMs));
    QVERIFY(!QFile::exists(received()));
    QCOMPARE(outcomes.count(), 0);
    QVERIFY(m_window->deviceExchange()->isConnected());
}

// Last: the controller restarts after it.
void tst_FirmwareUpdateFromScene::completeUpdateFromTheHelpDialog()
{
    const QByteArray firmware = firmwareBytes();
    m_server.publishFile("m70-1.3.0.bin", firmware);
    m_server.publishDescription(
        FirmwareServer::description("m70-1.3.0.bin", "1.3.0", "notes", sha256(firmware)));
    QSignalSpy progress(firmwareUpdate(), &FirmwareUpdate::transmitProgress);
    QSignalSpy outcomes(firmwareUpdate(), &FirmwareUpdate::transStatus);

    startCheckFromTheHelpDialog();
    QTRY_VERIFY_WITH_TIMEOUT(isShown("btnSure"), ServerTimeoutMs);
    QVERIFY(m_scene->click("btnSure"));
    QVERIFY(isShown("progressBarDownload"));
    // The single confirmation runs the whole chain, download, hash check and transfer, so this one
    // wait spans all of it.
    QVERIFY(outcomes.wait(UpdateTimeoutMs));
    QCOMPARE(outcomes.at(0).at(0).toBool(), true);
    QTRY_VERIFY(isShown("textNewest"));
    QCOMPARE(textOf("textNewest"), QString("Firmware upgrade succeeded!"));
    QVERIFY(!isShown("progressBarDownload"));

    // Progress has to come in many steps and never go back. Starting from -1 accepts a first value
    // of 0, and the last check rules out a value that never moves.
    QVERIFY(progress.count() > 10);
    int previous = -1;
    for (const QList<QVariant>& arguments : qAsConst(progress)) {
        QVERIFY(arguments.at(0).toInt() >= previous);
        previous = arguments.at(0).toInt();
    }
    QVERIFY(previous > progress.first().at(0).toInt());

    // The controller returns to normal mode by itself after the update; the received file is read
    // only then.
    QVERIFY(m_sim.waitForEvent("normal mode", 10000));
    QFile file(received());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(), firmware.toHex());
    // No late second outcome from a watchdog or the returning controller.
    QTest::qWait(QuietMs);
    QCOMPARE(outcomes.count(), 1);
}

// Unlike the tests of MyFtp alone, these show a real window and so need a GUI application.
QTEST_MAIN(tst_FirmwareUpdateFromScene)
#include "tst_FirmwareUpdateFromScene.moc"
