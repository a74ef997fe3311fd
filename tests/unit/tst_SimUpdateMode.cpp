/*
 * Runs SocketUpdateMode on a local socket inside the test and drives it from the client side. One
 * test sends a whole firmware file through HidFirmwareUpdate once per fault and compares the
 * reported outcome with the file left behind. The other sends a single erase request by hand. The
 * socket is served by this thread's event loop, so a blocking client call has to run on another
 * thread, and the socket and both files live in a directory renewed before every run.
 */
#include "app/AppSettings.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidFirmwareUpdate.h"
#include "firmware/HidReports.h"
#include "firmware/SimHidTransport.h"
#include "sim/SocketUpdateMode.h"

#include <QTemporaryDir>
#include <QtTest>
#include <future>

Q_DECLARE_METATYPE(SimController::Fault)

namespace {

constexpr int WaitMs = 20000;

QByteArray firmwareOf(int size)
{
    // The pattern runs from 0x80 to 0xE0 and repeats every 97 bytes, so a lost, repeated or
    // swapped piece changes the result. With no zero among its values, padding cannot pass for
    // firmware.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(0x80 | (i % 97));
    return bytes;
}

/// Runs `work` on a thread of its own while this thread's event loop serves the socket.
template <typename Work> auto offThread(Work work)
{
    auto future = std::async(std::launch::async, work);
    const QDeadlineTimer deadline(WaitMs);
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Once the deadline has passed, get() blocks with no more events served, so `work` must end by
    // its own timeout, as the 5000 ms read below does.
    return future.get();
}

} // namespace

/// quintrel-sim's update mode on its socket, driven by the editor's own HID update and by
/// hand-made reports, without JACK.
class tst_SimUpdateMode : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void updateEndsAsTheFaultSays_data();
    void updateEndsAsTheFaultSays();
    void eraseWithoutTheStatusWordIsRejected();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Replaced by init() before every row; destroying the old one deletes its files, so a
    // received.bin from an earlier row cannot satisfy the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SimUpdateMode::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SimUpdateMode::updateEndsAsTheFaultSays_data()
{
    QTest::addColumn<SimController::Fault>("fault");
    QTest::addColumn<bool>("success");
    QTest::newRow("none") << SimController::Fault::None << true;
    QTest::newRow("rejected erase") << SimController::Fault::RejectedErase << false;
    QTest::newRow("unplugged half way") << SimController::Fault::HidUnplug << false;
}

void tst_SimUpdateMode::updateEndsAsTheFaultSays()
{
    QFETCH(SimController::Fault, fault);
    QFETCH(bool, success);
    SocketUpdateMode mode(path("hid.sock"), path("received.bin"));
    // The fault is set before begin(), so it is in place when the first client connects.
    mode.setFault(fault);
    QSignalSpy finished(&mode, &UpdateModeService::finished);
    mode.begin();

    // Gives 1871 bytes, deliberately no multiple of 62, so the end of the file is covered too.
    const QByteArray firmware = firmwareOf(62 * 30 + 11);
    QFile file(path("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(firmware);
    file.close();
    FirmwareUpdate outcome;
    QSignalSpy status(&outcome, &FirmwareUpdate::transStatus);
    HidFirmwareUpdate update(outcome,
                             {[] { return QByteArray(); }, [] { return true; },
                              [] {
                              }},
                             [] { return AppSettings().hidSettings(); });
    HidFirmwareUpdate::Timing timing;
    timing.updateModeWaitMs = 0;
    timing.openSettleMs = 0;
    update.setTiming(timing);
    update.setIdentity(SocketUpdateMode::VendorId, SocketUpdateMode::ProductId);
    const QString socket = path("hid.sock");
    // Captures the path by value and makes a fresh transport on each call, since the factory hands
    // over ownership.
    update.setTransportFactory([socket] { return std::make_unique<SimHidTransport>(socket); });
    update.onFirmwareUpdate(file.fileName());

    QVERIFY(status.wait(WaitMs));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), success);
    // The signal may already have come while the loop above waited for transStatus; wait() counts
    // only new emissions, so the count is looked at first.
    QVERIFY(finished.count() == 1 || finished.wait(WaitMs));
    QFile received(path("received.bin"));
    // A failed update must leave no file at all, not a partial one.
    QCOMPARE(received.exists(), success);
    if (success) {
        QVERIFY(received.open(QIODevice::ReadOnly));
        QCOMPARE(received.readAll().toHex(), firmware.toHex());
    }
}

void tst_SimUpdateMode::eraseWithoutTheStatusWordIsRejected()
{
    SocketUpdateMode mode(path("hid.sock"), path("received.bin"));
    mode.begin();
    const QString socket = path("hid.sock");
    // open(), write() and read() block, while the answer needs this thread's event loop; called
    // directly they would wait for a reply nobody could send.
    const QByteArray reply = offThread([socket] {
        SimHidTransport transport(socket);
        QByteArray answer(64, '\0');
        if (!transport.open(socket))
            return QByteArray("not open");
        const QByteArray erase =
            HidReports::eraseRequest(QByteArray(4, '\0'), HidReports::sizeRecord(100));
        transport.write(reinterpret_cast<const uchar*>(erase.constData()), erase.size());
        const int got =
            transport.read(reinterpret_cast<uchar*>(answer.data()), answer.size(), 5000);
        return answer.left(qMax(got, 0));
    });
    // A failed open returns "not open", which shows here as 6e6f, and a failed read gives an empty
    // array, so neither passes for a rejection.
    QCOMPARE(reply.left(2).toHex(), QByteArray("0200"));
}

QTEST_GUILESS_MAIN(tst_SimUpdateMode)
#include "tst_SimUpdateMode.moc"
