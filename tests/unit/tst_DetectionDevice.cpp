/*
 * Exercises the controller presence monitor against a fake MIDI backend and checks the
 * type-and-state signals it emits. The settings are first pointed at a temporary file holding two
 * USB identities, and the one shared backend is put back to a known port list before each test or
 * data row. Most tests then construct a DetectionDevice, attach a signal spy, change the listed
 * ports and either call checkPorts() themselves or let the polling run. That order matters: the
 * ports listed before the change are what the monitor compares with, so a change made before
 * construction would go unreported.
 */
#include "app/AppSettings.h"
#include "midi/DetectionDevice.h"
#include "support/FakeMidiBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <thread>

namespace {

// Serves both as the client name, the part of a port name before the colon, and as the device type
// the monitor is expected to report for it.
const QString kController = QStringLiteral("Kalvor Quintrel M70");

// Flattens each recorded signal to its type followed by " +" for an arrival or " -" for a removal,
// keeping the order of emission. A device that is not the controller is reported with an empty
// type, so its entry is just " +" or " -" with the leading space.
QStringList signalsOf(const QSignalSpy& spy)
{
    QStringList result;
    for (const QList<QVariant>& arguments : spy)
        result << arguments.at(0).toString() + (arguments.at(1).toBool() ? " +" : " -");
    return result;
}

} // namespace

/// The presence monitor: the controller identities from the settings, the port watch over a
/// fake MIDI system and the start-up probe.
class tst_DetectionDevice : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, then init() before each test function and again before
    // each row of its _data() table.
    void initTestCase();
    void init();
    void deviceTypeForPath_data();
    void deviceTypeForPath();
    void portChanges_data();
    void portChanges();
    void replugIsRemovalThenArrival_data();
    void replugIsRemovalThenArrival();
    void watchRunsByItself();
    void stoppedWatchStaysQuiet();
    void stalledListingLeavesTheOwnerFree();
    void probeReportsAnAttachedController_data();
    void probeReportsAnAttachedController();

private:
    QTemporaryDir m_settingsDir;
    // One backend serves all the tests and is passed to local DetectionDevice objects, so as a
    // member it outlives each of them. What a test changes in it stays until init() resets it.
    FakeMidiBackend m_backend;
};

void tst_DetectionDevice::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_settingsDir.isValid());
    AppSettings::setFilePath(m_settingsDir.filePath("settings.ini"));
    // These two entries take the place of the built-in identities, which the deviceTypeForPath()
    // rows rely on: VID_4B51&PID_0070 must no longer be recognised once this list is stored.
    AppSettings().setValue("Usb/ControllerIds",
                           QStringList{"VID_1A2B&PID_00C1", "VID_1A2B&PID_00C2"});
}

// The stall and thread switches are reset along with the ports, because
// stalledListingLeavesTheOwnerFree() turns both on and a later test would otherwise inherit its
// threaded listing.
void tst_DetectionDevice::init()
{
    m_backend.setInputPorts({"system:midi_capture_1"});
    m_backend.setOutputPorts({"system:midi_playback_1"});
    m_backend.setListedOnAThread(false);
    m_backend.setListingStalled(false);
}

void tst_DetectionDevice::deviceTypeForPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("deviceType");

    // The identity sits in the middle of a full device interface path here, so a match has to
    // search inside the path and not compare the whole of it. The rows below vary the length and
    // the letter case.
    QTest::newRow("first identity")
        << R"(\\?\USB#VID_1A2B&PID_00C1&MI_00#7&1c2e&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196})"
        << kController;
    QTest::newRow("second identity") << "USB#VID_1A2B&PID_00C2#5&2" << kController;
    QTest::newRow("lower case") << "usb#vid_1a2b&pid_00c1&mi_00" << kController;
    QTest::newRow("another product") << "USB#VID_1A2B&PID_00C3#5&2" << QString();
    QTest::newRow("the built-in identities are replaced") << "USB#VID_4B51&PID_0070" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_DetectionDevice::deviceTypeForPath()
{
    QFETCH(QString, path);
    QFETCH(QString, deviceType);
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());

    QCOMPARE(detection.deviceTypeForPath(path), deviceType);
}

// Each row gives the port lists after the change; before it, init() has listed one input and one
// output of the client "system". The expected reports count clients and not ports, so the
// controller arriving with an input and an output gives one "+".
void tst_DetectionDevice::portChanges_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("reported");

    const QStringList systemIn{"system:midi_capture_1"};
    const QStringList systemOut{"system:midi_playback_1"};
    QTest::newRow("nothing changes") << systemIn << systemOut << QStringList{};
    QTest::newRow("controller arrives with two ports")
        << systemIn + QStringList{kController + ":out"}
        << systemOut + QStringList{kController + ":in"} << QStringList{kController + " +"};
    QTest::newRow("another device leaves") << QStringList{} << systemOut << QStringList{" -"};
    // Both "system" ports vanish and "keys" appears within a single check. The removal has to come
    // first, so that a receiver handling the signals in turn ends up in the arrived state.
    QTest::newRow("one leaves, one arrives: removal first")
        << QStringList{"keys:out"} << QStringList{} << QStringList{" -", " +"};
    QTest::newRow("a port of the same device comes along")
        << systemIn + QStringList{"system:midi_capture_2"} << systemOut << QStringList{" +"};
    QTest::newRow("an output port alone arrives")
        << systemIn << systemOut + QStringList{"keys:in"} << QStringList{" +"};
    QTest::newRow("the controller's output port alone arrives")
        << systemIn << systemOut + QStringList{kController + ":in"}
        << QStringList{kController + " +"};
    QTest::newRow("an output port alone leaves") << systemIn << QStringList{} << QStringList{" -"};
    // The client name must match as a whole: "Kalvor Quintrel M70 II" is another device, although
    // it starts with the controller's name. In the next row the name stands after the colon, where
    // it is a port name and does not count either. Both are reported without a type.
    QTest::newRow("a client whose name begins like the controller's")
        << systemIn + QStringList{kController + " II:out"} << systemOut << QStringList{" +"};
    QTest::newRow("the controller's name as a port name")
        << systemIn + QStringList{"bridge:" + kController} << systemOut << QStringList{" +"};
}

void tst_DetectionDevice::portChanges()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, reported);
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    // With the polling off, the two explicit checks below are the ones that can report, which
    // keeps the expected list exact.
    detection.stopWatching();
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);

    m_backend.setInputPorts(inputs);
    m_backend.setOutputPorts(outputs);
    detection.checkPorts();
    // The second look finds the ports as the first left them and must add nothing. It shows that a
    // check stores what it saw as the new state to compare with.
    detection.checkPorts();

    QCOMPARE(signalsOf(spy), reported);
}

// The controller has an input and an output port here, yet a replug must give one removal and one
// arrival. The "keys" client shows that output ports are compared by identity too, and replugging
// a client that is not listed must report nothing.
void tst_DetectionDevice::replugIsRemovalThenArrival_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("controller") << kController
                                << QStringList{kController + " -", kController + " +"};
    QTest::newRow("a device with an output port only") << "keys" << QStringList{" -", " +"};
    QTest::newRow("a device that is not listed") << "absent" << QStringList{};
}

void tst_DetectionDevice::replugIsRemovalThenArrival()
{
    QFETCH(QString, client);
    QFETCH(QStringList, reported);
    m_backend.setInputPorts({"system:midi_capture_1", kController + ":out"});
    m_backend.setOutputPorts({"system:midi_playback_1", kController + ":in", "keys:in"});
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    detection.stopWatching();
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);

    // Gone and back between two looks: the same names under new identities.
    m_backend.replugClient(client);
    detection.checkPorts();
    detection.checkPorts();

    QCOMPARE(signalsOf(spy), reported);
}

void tst_DetectionDevice::watchRunsByItself()
{
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);

    m_backend.setInputPorts({"system:midi_capture_1", kController + ":out"});

    // wait() runs the event loop, which the polling needs, and returns as soon as the first signal
    // comes. Three intervals leave room for a poll that starts late.
    QVERIFY(spy.wait(3 * DetectionDevice::kPollIntervalMs));
    QCOMPARE(signalsOf(spy), QStringList{kController + " +"});
}

void tst_DetectionDevice::stoppedWatchStaysQuiet()
{
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);
    detection.stopWatching();

    m_backend.setInputPorts({kController + ":out"});

    // wait() returns false when the time runs out without a signal. Two intervals cover at least
    // one poll that a running watch would have made, and the port change above would have shown up
    // in it.
    QVERIFY(!spy.wait(2 * DetectionDevice::kPollIntervalMs));
}

// A listing held up in the MIDI system (a JACK server waiting for a stopped client) holds up
// the watch's own thread only: the thread that owns the watch keeps handling its events, and
// what changed meanwhile is reported once the listing ends.
void tst_DetectionDevice::stalledListingLeavesTheOwnerFree()
{
    // Set before the monitor is constructed, so that its first listing already runs away from this
    // thread.
    m_backend.setListedOnAThread(true);
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);
    // The first listing, which only tells what is there.
    QTest::qWait(100);

    // The stall comes before the port change. The other way round, a poll between the two lines
    // could report the controller at once and the test would never meet a listing that is held up.
    m_backend.setListingStalled(true);
    m_backend.setInputPorts({"system:midi_capture_1", kController + ":out"});
    // The stall has to be ended from another thread, since this one is inside spy.wait() by then.
    // It lasts three poll intervals, well within the ten that the wait allows.
    std::thread release([this] {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(3 * DetectionDevice::kPollIntervalMs));
        m_backend.setListingStalled(false);
    });
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticks;
    // A one-millisecond timer acts as a pulse of the owner's event loop. restart() returns the
    // time since the previous tick, so if the loop were blocked for 500 ms, the next tick would
    // record a gap of about 500.
    ticks.setInterval(1);
    connect(&ticks, &QTimer::timeout, this,
            [&] { longestGapMs = qMax(longestGapMs, sinceTick.restart()); });
    sinceTick.start();
    ticks.start();
    // The result is kept and checked only after the join. QVERIFY returns from the function on
    // failure, and destroying a std::thread that is still joinable ends the whole program.
    const bool reported = spy.wait(10 * DetectionDevice::kPollIntervalMs);
    ticks.stop();
    release.join();

    QVERIFY(reported);
    QCOMPARE(signalsOf(spy), QStringList{kController + " +"});
    // Generous: a check that nothing waits for the listing, not a measure of speed.
    QVERIFY2(longestGapMs < 100,
             qPrintable(QString("the owner's thread stood still for %1 ms").arg(longestGapMs)));
}

// The controller counts as attached when its exact client name is listed. A similar name or an
// empty list must give no signal at all, not even one without a type.
void tst_DetectionDevice::probeReportsAnAttachedController_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("controller listed") << QStringList{"system:midi_capture_1", kController + ":out"}
                                       << QStringList{kController + " +"};
    QTest::newRow("similar name") << QStringList{kController + " II:out"} << QStringList{};
    QTest::newRow("nothing listed") << QStringList{} << QStringList{};
}

void tst_DetectionDevice::probeReportsAnAttachedController()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, reported);
    // The ports are set before construction, so they belong to the monitor's starting state and
    // are no change to it. It is the explicit probe that has to report a controller already
    // plugged in at start-up.
    m_backend.setInputPorts(inputs);
    DetectionDevice detection(m_backend, AppSettings().detectionSettings());
    QSignalSpy spy(&detection, &DetectionDevice::s_devTypeAndState);

    detection.probeAttachedDevice();

    // No serial port of this machine carries the update-mode identity.
    QCOMPARE(signalsOf(spy), reported);
}

// Runs the tests under a QCoreApplication, whose event loop the timers and waits need, without a
// display. The .moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(tst_DetectionDevice)
#include "tst_DetectionDevice.moc"
