#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/RtMidiBackend.h"
#include "midi/SysExMessages.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace {

// Longer than the watch takes for several looks, shorter than a hung-up server's patience.
const int kWatchedMs = 10000;
const int kSettleMs = 2000;
const int kArrivals = 2;
// Generous: the GUI thread must never wait for the JACK server, whatever this machine's load.
const qint64 kLongestGapMs = 100;

} // namespace

/// A JACK client stopped (SIGSTOP) while another one starts holds up the server: every request
/// to it waits. The editor's GUI thread never waits for one: its port watch lists on a thread
/// of its own.
class tst_StalledJackClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void guiThreadRunsWhileTheServerWaitsForAStoppedClient();
    void writeAfterAConnectionDoesNotWaitForTheCycles();

private:
    QTemporaryDir m_dir;
};

void tst_StalledJackClient::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
}

void tst_StalledJackClient::guiThreadRunsWhileTheServerWaitsForAStoppedClient()
{
    JackServer jack;
    QVERIFY(jack.start());
    SimProcess controller;
    QVERIFY(controller.start());
    SimProcess stopped;
    QVERIFY(stopped.start({"--name", "Stopped Client"}));
    MainWindow window;
    QVERIFY(window.deviceExchange()->isInputOpen());
    // The scene's first frames, drawn in software, take their time; what is watched here is
    // what JACK does.
    QTest::qWait(kSettleMs);

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticks;
    ticks.setInterval(1);
    connect(&ticks, &QTimer::timeout, this,
            [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });

    QVERIFY(::kill(pid_t(stopped.pid()), SIGSTOP) == 0);
    // Clients that start while the other one stands still, one after another.
    std::vector<std::unique_ptr<QProcess>> arriving;
    QTimer arrivals;
    arrivals.setInterval(kWatchedMs / kArrivals);
    auto startOne = [&] {
        if (int(arriving.size()) >= kArrivals)
            return;
        arriving.push_back(std::make_unique<QProcess>());
        arriving.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arriving.back()->start(TestPaths::simulator(),
                               {"--name", QString("Arriving Client %1").arg(arriving.size())});
    };
    connect(&arrivals, &QTimer::timeout, this, startOne);
    startOne();
    arrivals.start();
    sinceTick.start();
    ticks.start();
    QTest::qWait(kWatchedMs);
    ticks.stop();
    arrivals.stop();
    ::kill(pid_t(stopped.pid()), SIGCONT);

    QVERIFY2(longestGapMs < kLongestGapMs,
             qPrintable(QString("the GUI thread stood still for %1 ms").arg(longestGapMs)));
    // The editor still follows its controller.
    QVERIFY(window.deviceExchange()->isConnected());

    for (const std::unique_ptr<QProcess>& process : arriving) {
        process->write("quit\n");
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

// With a client stopped, a synchronous server runs no cycle for seconds, so a connection just
// made is not known to carry data yet. The write waits for that on a timer, not in the call,
// and goes out once the cycles run again.
void tst_StalledJackClient::writeAfterAConnectionDoesNotWaitForTheCycles()
{
    JackServer jack;
    QVERIFY(jack.start());
    SimProcess controller;
    QVERIFY(controller.start());
    SimProcess stopped;
    QVERIFY(stopped.start({"--name", "Stopped Client"}));
    RtMidiBackend backend("jack");
    const int in = listMidiInDevices(backend).key(DeviceExchange::controllerName(), -1);
    const int out = listMidiOutDevices(backend).key(DeviceExchange::controllerName(), -1);
    QVERIFY(in >= 0 && out >= 0);
    QList<QByteArray> received;
    MidiInPort input(backend);
    QVERIFY(input.open(in, [&](const QByteArray& message) { received.append(message); }));

    QVERIFY(::kill(pid_t(stopped.pid()), SIGSTOP) == 0);
    MidiOutPort output(backend);
    const bool opened = output.open(out);
    const QByteArray request = SysExMessages::request(SysExMessages::ConfigurationRequest);
    QElapsedTimer writing;
    writing.start();
    const bool written = opened && output.sendLong(request.constData(), request.size());
    const qint64 writingMs = writing.elapsed();
    ::kill(pid_t(stopped.pid()), SIGCONT);

    QVERIFY(opened);
    QVERIFY(written);
    // Generous: the call must not wait for the cycles (up to 250 ms), not be fast.
    QVERIFY2(writingMs < kLongestGapMs, qPrintable(QString("the write took %1 ms").arg(writingMs)));
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 20000);
    QCOMPARE(received.first().size(), 1008);
}

QTEST_MAIN(tst_StalledJackClient)
#include "tst_StalledJackClient.moc"
