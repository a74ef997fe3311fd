/*
 * Replaces a running JACK server with a new one and checks that MIDI works again, first on the
 * port classes directly and then through a whole MainWindow. In both tests the object under test,
 * a backend or a window, is created once and lives across the change, while servers and simulators
 * are exchanged around it. Port changes show up with a delay, so the checks that follow a change
 * poll with a timeout.
 */
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/RtMidiBackend.h"
#include "model/DataManagement.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/Waits.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kController = QStringLiteral("Kalvor Quintrel M70");
const int kTimeoutMs = Waits::midiAnswerMs;

// Looks the port number up by name; -1 means that the controller is not listed, so callers test
// for >= 0.
int controllerIndex(const QMap<int, QString>& devices)
{
    return devices.key(kController, -1);
}

} // namespace

/// The MIDI link outlives its JACK server: the controller counts as removed when the server
/// goes, and once a new server runs its ports are listed, opened and carry messages again.
class tst_JackRestart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void portsComeBackWithANewServer();
    void editorFollowsTheControllerToANewServer();

private:
    QTemporaryDir m_dir;
};

void tst_JackRestart::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Has to come before a MainWindow is built, so that the tests work with settings in the
    // temporary directory.
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
}

void tst_JackRestart::portsComeBackWithANewServer()
{
    // Held by pointer so that server and simulator can be ended in the middle of the test.
    auto first = std::make_unique<JackServer>();
    QVERIFY(first->start());
    auto firstSim = std::make_unique<SimProcess>();
    QVERIFY(firstSim->start());
    // The same backend object has to serve both servers; a new one after the restart would not
    // test recovery.
    RtMidiBackend backend("jack");
    QTRY_VERIFY_WITH_TIMEOUT(controllerIndex(listMidiInDevices(backend)) >= 0, kTimeoutMs);

    firstSim.reset();
    first.reset();
    QTRY_VERIFY_WITH_TIMEOUT(listMidiInDevices(backend).isEmpty(), kTimeoutMs);

    JackServer second;
    QVERIFY(second.start());
    SimProcess sim;
    QVERIFY(sim.start({"--version", "3.1.4"}));
    QTRY_VERIFY_WITH_TIMEOUT(controllerIndex(listMidiInDevices(backend)) >= 0, kTimeoutMs);
    QVERIFY(controllerIndex(listMidiOutDevices(backend)) >= 0);

    // The input callback may run on the MIDI library's thread, so access to the list is locked.
    // Mutex and list are declared before the input port and therefore outlive it.
    QMutex mutex;
    QList<QByteArray> received;
    MidiInPort in(backend);
    MidiOutPort out(backend);
    QVERIFY(in.open(
        controllerIndex(listMidiInDevices(backend)),
        [&](const QByteArray& message) {
            QMutexLocker lock(&mutex);
            received << message;
        },
        kController));
    QVERIFY(out.open(controllerIndex(listMidiOutDevices(backend)), kController));
    // The length is passed explicitly because the message contains zero bytes, at which a C string
    // would end.
    QVERIFY(out.sendLong("\xF0\x04\x00\x00\x00\x20\x6F\xF7", 8));
    const auto versionReply = [&] {
        QMutexLocker lock(&mutex);
        // Gives an empty array until the first message is in, so the comparison below can keep
        // polling.
        return received.value(0);
    };
    // The bytes 03 01 04 before the closing F7 are the version 3.1.4 given to the second
    // simulator.
    QTRY_COMPARE_WITH_TIMEOUT(versionReply(), QByteArray("\xF0\x04\x00\x00\x00\x03\x01\x04\xF7", 9),
                              kTimeoutMs);
}

void tst_JackRestart::editorFollowsTheControllerToANewServer()
{
    auto first = std::make_unique<JackServer>();
    QVERIFY(first->start());
    auto firstSim = std::make_unique<SimProcess>();
    QVERIFY(firstSim->start());
    // Built after the simulator is up: the checks below expect both ports to be open as soon as
    // the constructor returns.
    MainWindow window;
    DeviceExchange* exchange = window.deviceExchange();
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());

    // The server goes first, with the editor's ports still open on it.
    first.reset();
    firstSim.reset();
    // The polling macro runs the event loop while it waits, which lets the window take notice of
    // the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->isConnected(), kTimeoutMs);
    QVERIFY(!exchange->isInputOpen());
    QVERIFY(!exchange->isOutputOpen());

    JackServer second;
    QVERIFY(second.start());
    // Connected before the simulator starts, so an early update is not missed.
    QSignalSpy updates(window.dataManagement(), &DataManagement::s_updateDate);
    SimProcess sim;
    QVERIFY(sim.start());
    // One update shows that the configuration was read again without a request from the test.
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kTimeoutMs);
    QVERIFY(exchange->isConnected());
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());
}

QTEST_MAIN(tst_JackRestart)
#include "tst_JackRestart.moc"
