/*
 * Drives firmware updates from a file to a simulated controller and judges them by the transStatus
 * signal, the bytes the simulator writes out and the lines logged on the way. One window, one
 * simulator and one JACK server serve the whole run, so a test waits for the controller to be
 * connected again before the next update. The log lines sit in a static list that the message
 * handler fills and logged() searches. A good update comes first, then updates broken by a
 * simulated fault, then a file one byte too large.
 */
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "support/EnglishScene.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/Waits.h"

#include <QDir>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

constexpr int PresenceTimeoutMs = Waits::midiAnswerMs;
constexpr int UpdateTimeoutMs = 60000;

// The update logs from its worker thread too, so the lines are gathered under a lock.
QMutex s_linesMutex;
QStringList s_lines;

// Printing under the same lock keeps stderr in the order of the list. This handler replaces the
// one in use, so without the print the messages would be missing from the test's output.
void gatherLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&s_linesMutex);
    s_lines << text;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Compares only the start of a line, so a caller can leave out a tail that varies. The list is not
// emptied between tests: a text logged earlier still counts, so each case needs a text of its own.
bool logged(const QString& start)
{
    QMutexLocker lock(&s_linesMutex);
    for (const QString& line : qAsConst(s_lines)) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

} // namespace

/// The editor's own update path, MainWindow::onFirmwareUpdate with a file, against
/// quintrel-sim's update mode on a private JACK server.
class tst_EditorFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void updateFromAFileReachesTheController();
    void faultsEndTheUpdateOnceInFailure_data();
    void faultsEndTheUpdateOnceInFailure();
    void tooLargeAFileIsRefusedBeforeTheController();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Declared first and so destroyed last: the settings, the socket and the firmware files used
    // by the other members lie in it.
    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void tst_EditorFirmwareUpdate::initTestCase()
{
    // Has to come before the window is made: test mode moves the standard locations away from the
    // user's own, and the configuration kept before an update goes below one of them.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(path("settings.ini"));
    rememberEnglishScene(m_dir.path());
    qputenv("QUINTREL_HID", ("sim:" + path("hid.sock")).toLocal8Bit());
    QVERIFY(m_jack.start());
    QVERIFY(m_sim.start({"--version", "4.0.2", "--hid-socket", path("hid.sock"), "--firmware-out",
                         path("received.bin")}));
    m_window = std::make_unique<MainWindow>();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), PresenceTimeoutMs);
    // Installed once the controller is connected, so the list holds nothing from the start-up.
    qInstallMessageHandler(gatherLine);
}

void tst_EditorFirmwareUpdate::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    // Taken down in the reverse order of the start, so that the window is gone before the
    // simulator and the JACK server it talks to.
    m_window.reset();
    m_sim.stop();
    m_jack.stop();
}

void tst_EditorFirmwareUpdate::updateFromAFileReachesTheController()
{
    // 9309 bytes are 150 pieces of 62 and a remainder of 9, so a short last piece is covered too.
    // Adding i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is (1792 + 1) & 0xFF = 1, so a lost or swapped piece shows in the comparison.
    QByteArray firmware(62 * 150 + 9, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char((i * 7 + i / 251) & 0xFF);
    QFile file(path("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(firmware.size()));
    file.close();

    QSignalSpy progress(m_window->firmwareUpdate(), &FirmwareUpdate::transmitProgress);
    QSignalSpy status(m_window->firmwareUpdate(), &FirmwareUpdate::transStatus);
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onFirmwareUpdate",
                                      Q_ARG(QString, path("firmware.bin"))));
    // A spy's wait() ends only on a signal that arrives while it waits, so this also needs the
    // result to come after onFirmwareUpdate has returned.
    QVERIFY(status.wait(UpdateTimeoutMs));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);

    QCOMPARE(progress.count(), 150);
    // Starting at -1 admits 0 as the first value. Equal neighbours pass, because 150 signals share
    // the values 0 to 99.
    int previous = -1;
    for (const QList<QVariant>& arguments : qAsConst(progress)) {
        QVERIFY(arguments.at(0).toInt() >= previous);
        previous = arguments.at(0).toInt();
    }
    QCOMPARE(progress.first().at(0).toInt(), 0);
    QCOMPARE(previous, 99);
    QVERIFY(m_sim.waitForEvent("update mode"));
    // The last reports may still be on their way to the simulator.
    QVERIFY(m_sim.waitForEvent("normal mode", 10000));
    QFile received(path("received.bin"));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll().toHex(), firmware.toHex());

    QVERIFY(logged("firmware update: the controller's configuration is kept in " +
                   QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                   "/before-update-"));
    QTRY_VERIFY_WITH_TIMEOUT(
        logged("firmware update: the controller is back in normal mode with firmware 4.0.2"),
        10000);
    // Counted again after the restart, to catch a second result sent late.
    QCOMPARE(status.count(), 1);
}

void tst_EditorFirmwareUpdate::faultsEndTheUpdateOnceInFailure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rejected erase") << "rejected-erase"
                                    << "firmware update failed: the controller rejected the erase"
                                    << "The controller refused to erase its firmware";
    QTest::newRow("unplugged half way")
        << "hid-unplug"
        << "firmware update failed: the controller did not take the data report"
        << "The controller stopped taking data";
    // Twelve status requests a second apart: over within the watchdog's 50 s.
    QTest::newRow("silent controller")
        << "hid-silence"
        << "firmware update failed: no reply to the status request after 12 attempts"
        << "The controller does not answer";
}

// Each ends with the fault itself, long before the watchdog, and the controller comes back.
void tst_EditorFirmwareUpdate::faultsEndTheUpdateOnceInFailure()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), 10000);
    QCOMPARE(m_sim.command("fault " + fault), QString("ok"));
    // The successful update leaves this file behind; removed here, its absence at the end shows
    // that the failed update produced none.
    QFile::remove(path("received.bin"));
    QFile file(path("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(62 * 100, '\x42'));
    file.close();

    QSignalSpy status(m_window->firmwareUpdate(), &FirmwareUpdate::transStatus);
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onFirmwareUpdate",
                                      Q_ARG(QString, path("firmware.bin"))));
    QVERIFY(status.wait(UpdateTimeoutMs));
    QCOMPARE(status.at(0).at(0).toBool(), false);
    QVERIFY(logged(reason));
    QCOMPARE(m_window->firmwareUpdate()->failureReason(), shown);
    QVERIFY(m_sim.waitForEvent("update mode"));
    QVERIFY(m_sim.waitForEvent("normal mode", 10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), 10000);
    QCOMPARE(status.count(), 1);
    QVERIFY(!QFile::exists(path("received.bin")));
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
}

void tst_EditorFirmwareUpdate::tooLargeAFileIsRefusedBeforeTheController()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), 10000);
    QFile file(path("large.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the limit: 1024 * 1024 is 1048576, so the file has the 1048577 bytes named in
    // the message.
    file.write(QByteArray(1024 * 1024 + 1, '\x42'));
    file.close();
    QSignalSpy status(m_window->firmwareUpdate(), &FirmwareUpdate::transStatus);
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onFirmwareUpdate",
                                      Q_ARG(QString, path("large.bin"))));
    // There is no wait here: the refusal is signalled during the call itself, so the spy has to
    // exist before it.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), false);
    QCOMPARE(m_window->firmwareUpdate()->failureReason(),
             QString("The firmware file has 1048577 bytes, more than the 1048576 an update takes"));
    QVERIFY(!m_sim.waitForEvent("update mode", 1500));
    QVERIFY(m_window->deviceExchange()->isConnected());
}

QTEST_MAIN(tst_EditorFirmwareUpdate)
#include "tst_EditorFirmwareUpdate.moc"
