/*
 * Drives whole updates over a fake HID device and checks the reports written, the progress and the
 * single outcome. onFirmwareUpdate starts an update; its result arrives through the shared
 * FirmwareUpdate object, which init watches with fresh spies before each test. makeUpdate has to
 * run after init, since it ties the update to the current fake device, and any fault is set on
 * that device before the update starts. Most tests keep waiting after the outcome, because a
 * second one would be an error.
 */
#include "app/AppSettings.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidFirmwareUpdate.h"
#include "model/PresetFile.h"
#include "support/FakeHidTransport.h"

#include <QTemporaryDir>
#include <QtTest>

using Device = FakeHidTransport::Device;

namespace {

// Far beyond every step here, so an outcome that comes is the update's own, not the watchdog's.
constexpr int LongWatchdogMs = 120000;
// Shorter than the long watchdog time, so an update that hangs fails the test after 20 seconds and
// is not rescued by the watchdog at 120.
constexpr int OutcomeWaitMs = 20000;

// Every pause and reply wait is zero to keep the tests quick; the watchdog time is what a test may
// choose.
HidFirmwareUpdate::Timing fastTiming(int watchdogMs = LongWatchdogMs)
{
    HidFirmwareUpdate::Timing timing;
    timing.updateModeWaitMs = 0;
    timing.openSettleMs = 0;
    timing.eraseDelayMs = 0;
    timing.replyTimeoutMs = 0;
    timing.watchdogMs = watchdogMs;
    return timing;
}

// The bytes run from 1 to 251 and start again (index 250 gives 251, index 251 gives 1). Zero never
// occurs, so padding can be told from firmware, and as 251 is no multiple of the 62-byte chunk,
// neighbouring chunks differ and a swap would show.
QByteArray firmwareOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(1 + i % 251);
    return bytes;
}

// Takes the first argument of each recorded signal, in the order of emission.
QList<int> intsOf(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values << arguments.at(0).toInt();
    return values;
}

} // namespace

/// The HID update over a fake HID system: the reports in order, progress, the one outcome of
/// each update and every way it fails.
class tst_HidFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeUpdate_data();
    void wholeUpdate();
    void failuresEndAtOnce_data();
    void failuresEndAtOnce();
    void emptyOrMissingFileFailsBeforeTheController_data();
    void emptyOrMissingFileFailsBeforeTheController();
    void watchdogRestartsOnEveryProgressStep();
    void watchdogEndsAStalledTransferOnce();
    void secondUpdateWhileOneRunsIsRefused();
    void backupHoldsTheConfiguration();

private:
    QString writeFirmware(const QByteArray& bytes);
    void makeUpdate(const HidFirmwareUpdate::Timing& timing = fastTiming());
    bool waitForOutcome(int timeoutMs = OutcomeWaitMs);

    QTemporaryDir m_dir;
    // Shared with every transport the update creates, so its records outlive them.
    std::shared_ptr<Device> m_device;
    FirmwareUpdate m_outcome;
    std::unique_ptr<HidFirmwareUpdate> m_update;
    std::unique_ptr<QSignalSpy> m_progress;
    std::unique_ptr<QSignalSpy> m_status;
    QStringList m_midiSteps;
    QByteArray m_configuration;
};

void tst_HidFirmwareUpdate::initTestCase()
{
    // Test mode moves the standard paths away from the user's own, so settings and backups of a
    // real installation are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void tst_HidFirmwareUpdate::init()
{
    m_device = std::make_shared<Device>();
    m_device->interfaces << FakeHidTransport::controllerInterface();
    m_midiSteps.clear();
    m_configuration.clear();
    // New spies start at zero, which matters because m_outcome itself lives through all the tests.
    m_progress = std::make_unique<QSignalSpy>(&m_outcome, &FirmwareUpdate::transmitProgress);
    m_status = std::make_unique<QSignalSpy>(&m_outcome, &FirmwareUpdate::transStatus);
}

void tst_HidFirmwareUpdate::cleanup()
{
    // The update goes before the next init replaces the device and spies, so nothing of it runs on
    // into the following test.
    m_update.reset();
}

QString tst_HidFirmwareUpdate::writeFirmware(const QByteArray& bytes)
{
    // The name comes from the size alone, so two firmwares of the same length in one run share a
    // file and the later one overwrites it.
    const QString path = m_dir.filePath(QStringLiteral("firmware-%1.bin").arg(bytes.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning() << "cannot write" << path;
    return path;
}

void tst_HidFirmwareUpdate::makeUpdate(const HidFirmwareUpdate::Timing& timing)
{
    // Stands in for the MIDI side. Requests and closed ports are noted in m_midiSteps in the order
    // they come, so tests can check the sequence.
    HidFirmwareUpdate::Controller controller;
    controller.configuration = [this] {
        return m_configuration;
    };
    controller.requestUpdateMode = [this] {
        m_midiSteps << "update-mode request";
        return true;
    };
    controller.closeMidiPorts = [this] {
        m_midiSteps << "ports closed";
    };
    m_update = std::make_unique<HidFirmwareUpdate>(m_outcome, controller,
                                                   [] { return AppSettings().hidSettings(); });
    m_update->setIdentity(0x4B51, 0xF070);
    m_update->setTiming(timing);
    // The factory holds its own copy of the shared pointer and so stays with this device even when
    // the member is replaced.
    const auto device = m_device;
    m_update->setTransportFactory([device] { return std::make_unique<FakeHidTransport>(device); });
}

bool tst_HidFirmwareUpdate::waitForOutcome(int timeoutMs)
{
    // The count is looked at first because wait reacts to new signals only: an outcome emitted
    // inside onFirmwareUpdate would otherwise be waited for in vain.
    return m_status->count() > 0 || m_status->wait(timeoutMs);
}

// Progress comes once per full 62-byte chunk, as the percentage before it. 130 bytes hold two full
// chunks, giving 0 and 50; the 6 left over add no step. 61 bytes hold none, and 100 is never
// reported.
void tst_HidFirmwareUpdate::wholeUpdate_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("130 bytes") << 130 << QList<int>{0, 50};
    QTest::newRow("61 bytes, no full chunk") << 61 << QList<int>{};
    QTest::newRow("620 bytes") << 620 << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
}

void tst_HidFirmwareUpdate::wholeUpdate()
{
    QFETCH(int, size);
    QFETCH(QList<int>, progress);
    const QByteArray firmware = firmwareOf(size);
    const QString path = writeFirmware(firmware);
    makeUpdate();
    m_update->onFirmwareUpdate(path);
    QVERIFY(m_update->isRunning());
    QVERIFY(waitForOutcome());
    QTest::qWait(50); // nothing more may follow
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->at(0).at(0).toBool(), true);
    QCOMPARE(intsOf(*m_progress), progress);
    // The request must come before the ports are closed.
    QCOMPARE(m_midiSteps, QStringList({"update-mode request", "ports closed"}));
    QVERIFY(!m_update->isRunning());

    const QList<QByteArray> written = FakeHidTransport::writtenOf(m_device);
    // The handshake takes the first two reports: the status request, then the erase request that
    // carries the file size. Both are filled with zeros to 64 bytes.
    QCOMPARE(written.value(0), QByteArray::fromHex("0105").leftJustified(64, '\0'));
    QCOMPARE(written.value(1),
             (QByteArray::fromHex("0102a1b2c3d4") + HidFirmwareUpdate::getFileSize(path))
                 .leftJustified(64, '\0'));
    // Joins the data reports again without their two leading bytes, so the firmware can be
    // compared as a whole.
    QByteArray sent;
    for (int i = 2; i < written.size(); ++i) {
        QCOMPARE(written.at(i).left(2), QByteArray::fromHex("0103"));
        sent += written.at(i).mid(2);
    }
    // Rounds up to whole reports: 130 bytes give 191 / 62 = 3, and 620 give 681 / 62 = 10 with
    // none left over.
    QCOMPARE(written.size() - 2, (size + 61) / 62);
    QCOMPARE(sent.left(size), firmware);
    // The last report is filled with zeros: for 130 bytes, three reports carry 186, so 56 zeros
    // follow.
    QCOMPARE(sent.mid(size), QByteArray(sent.size() - size, '\0'));
}

// The counts show where each update stops. An unanswered status is sent 12 times; an unanswered
// erase also 12 times, after one status, giving 13. A rejected erase ends after one try. A failure
// at the third data report leaves the two handshake reports and two data reports.
void tst_HidFirmwareUpdate::failuresEndAtOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("reportsWritten");
    QTest::newRow("no interface opens") << "open fails" << 0;
    QTest::newRow("no device in update mode") << "no device" << 0;
    QTest::newRow("status never answered") << "silent" << 12;
    QTest::newRow("erase never answered") << "erase silent" << 13;
    QTest::newRow("erase rejected") << "rejected" << 2;
    QTest::newRow("data report not taken") << "write 0" << 4;
    QTest::newRow("device gone during the transfer") << "write -1" << 4;
    QTest::newRow("device gone during the handshake") << "gone" << 0;
}

void tst_HidFirmwareUpdate::failuresEndAtOnce()
{
    QFETCH(QString, fault);
    QFETCH(int, reportsWritten);
    if (fault == "open fails")
        m_device->openFails = true;
    else if (fault == "no device")
        m_device->interfaces.clear();
    else if (fault == "silent")
        m_device->answer = [](const QByteArray&) {
            return QByteArray();
        };
    else if (fault == "erase silent")
        m_device->answer = [](const QByteArray& report) {
            // The status is answered as usual so that the update reaches the erase, which then
            // gets no reply.
            return report.at(1) == 0x05 ? FakeHidTransport::controllerAnswer(report) : QByteArray();
        };
    else if (fault == "rejected")
        m_device->answer = [](const QByteArray& report) {
            // This is an answer, but a refusing one, so the erase must not be repeated as it is
            // when no reply comes.
            return report.at(1) == 0x02 ? QByteArray::fromHex("0200")
                                        : FakeHidTransport::controllerAnswer(report);
        };
    else if (fault == "write 0" || fault == "write -1") {
        m_device->failDataReportFrom = 3;
        // Both results of a failed write, 0 and -1, must end the transfer in the same way.
        m_device->failedWriteResult = fault == "write 0" ? 0 : -1;
    } else if (fault == "gone")
        m_device->gone = true;

    makeUpdate();
    // Twenty full chunks leave plenty to send after the third, so going on after a fault would
    // show in the number of reports.
    m_update->onFirmwareUpdate(writeFirmware(firmwareOf(62 * 20)));
    QVERIFY(waitForOutcome());
    QTest::qWait(100);
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->at(0).at(0).toBool(), false);
    QCOMPARE(FakeHidTransport::writtenOf(m_device).size(), reportsWritten);
    QVERIFY(!m_update->isRunning());
}

void tst_HidFirmwareUpdate::emptyOrMissingFileFailsBeforeTheController_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty file") << true;
    QTest::newRow("missing file") << false;
}

void tst_HidFirmwareUpdate::emptyOrMissingFileFailsBeforeTheController()
{
    QFETCH(bool, exists);
    const QString path = exists ? writeFirmware({}) : m_dir.filePath("absent.bin");
    makeUpdate();
    m_update->onFirmwareUpdate(path);
    QVERIFY(waitForOutcome());
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->at(0).at(0).toBool(), false);
    // The file is checked first: a controller already switched to update mode would be left there
    // with nothing to receive.
    QVERIFY(m_midiSteps.isEmpty());
    QCOMPARE(m_device->enumerations, 0);
}

// 60 reports at 10 ms take 600 ms, four times the watchdog time; each step restarts it.
void tst_HidFirmwareUpdate::watchdogRestartsOnEveryProgressStep()
{
    makeUpdate(fastTiming(150));
    m_update->onFirmwareUpdate(writeFirmware(firmwareOf(62 * 60)));
    QVERIFY(waitForOutcome());
    // Twice the watchdog time, so a watchdog left running after the success would fire within the
    // wait and add a second outcome.
    QTest::qWait(300);
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->at(0).at(0).toBool(), true);
    QCOMPARE(m_progress->count(), 60);
}

void tst_HidFirmwareUpdate::watchdogEndsAStalledTransferOnce()
{
    // The fifth data report blocks for 1500 ms, five times the 300 ms watchdog, so the time runs
    // out in the middle of a write.
    m_device->stallDataReport = 5;
    m_device->stallMs = 1500;
    makeUpdate(fastTiming(300));
    m_update->onFirmwareUpdate(writeFirmware(firmwareOf(62 * 10)));
    QVERIFY(waitForOutcome());
    QCOMPARE(m_status->at(0).at(0).toBool(), false);
    // The stalled write returns later; the transfer must not go on to a success.
    QTest::qWait(2000);
    QCOMPARE(m_status->count(), 1);
    // At most the two handshake reports and five data reports: the stalled one may still be
    // recorded, a sixth may not follow.
    QVERIFY(FakeHidTransport::writtenOf(m_device).size() <= 2 + 5);
}

void tst_HidFirmwareUpdate::secondUpdateWhileOneRunsIsRefused()
{
    makeUpdate();
    const QString path = writeFirmware(firmwareOf(62 * 30));
    m_update->onFirmwareUpdate(path);
    // Has to be set before the second call. The test also fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("firmware update with .* refused: an update is "
                                            "already running"));
    m_update->onFirmwareUpdate(path);
    QVERIFY(waitForOutcome());
    QTest::qWait(100);
    QCOMPARE(m_status->count(), 1);
    QCOMPARE(m_status->at(0).at(0).toBool(), true);
    // The refused call must leave no trace: one request, one outcome, and the 32 reports of a
    // single update with 30 chunks.
    QCOMPARE(m_midiSteps.count("update-mode request"), 1);
    QCOMPARE(FakeHidTransport::writtenOf(m_device).size(), 2 + 30);
}

void tst_HidFirmwareUpdate::backupHoldsTheConfiguration()
{
    m_configuration = firmwareOf(1008);
    // Keeps each byte within seven bits, the range of MIDI data: 251 becomes 123.
    for (int i = 0; i < m_configuration.size(); ++i)
        m_configuration[i] = char(m_configuration.at(i) & 0x7F);
    makeUpdate();
    QSignalSpy backup(m_update.get(), &HidFirmwareUpdate::backupSaved);
    m_update->onFirmwareUpdate(writeFirmware(firmwareOf(61)));
    // Checked before any event loop runs, so the backup must be on disk by the time
    // onFirmwareUpdate returns.
    QCOMPARE(backup.count(), 1);
    const QString path = backup.at(0).at(0).toString();
    QVERIFY2(QFileInfo(path).fileName().contains(
                 QRegularExpression("^before-update-\\d{8}-\\d{6}\\.stm$")),
             qPrintable(path));
    QCOMPARE(QFileInfo(path).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The backup has to match, byte for byte, the record that PresetFile builds from the same
    // configuration.
    QCOMPARE(file.readAll(), PresetFile::buildRecord(m_configuration));
    // Lets the update finish before the test ends, although its result is not what is tested here.
    QVERIFY(waitForOutcome());
    QFile::remove(path);
}

// Gives the tests an application object and event loop without a display; the waits for the
// outcome depend on that loop.
QTEST_GUILESS_MAIN(tst_HidFirmwareUpdate)
#include "tst_HidFirmwareUpdate.moc"
