#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DetectionDevice.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "support/Bytes.h"
#include "support/JackServer.h"
#include "support/MessageCapture.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <jack/jack.h>
#include <memory>

namespace {

const int kImageSize = 1008;
const int kReplyTimeoutMs = Waits::midiAnswerMs;
// Long enough for a request to cross JACK and reach the simulator's answer logic.
const int kSettleMs = 500;

// Another program with MIDI ports on the same JACK server, as a DAW or a virtual keyboard.
class AnotherMidiProgram
{
public:
    ~AnotherMidiProgram() { stop(); }
    bool start()
    {
        m_client = jack_client_open("Another MIDI Program", JackNoStartServer, nullptr);
        if (!m_client)
            return false;
        const bool registered =
            jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0) &&
            jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        return registered && jack_activate(m_client) == 0;
    }
    void stop()
    {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
    }

private:
    jack_client_t* m_client = nullptr;
};

// A configuration unlike the simulator's, as if the user had edited it.
QByteArray editedPreset(int factor)
{
    QByteArray preset(1010, '\0');
    for (int i = 10; i < preset.size(); ++i)
        preset[i] = char((i * factor + 1) % 128);
    return preset;
}

} // namespace

/// The editor against quintrel-sim over a private JACK server: start-up read, write, version
/// and serial number, unplug and plug, and a controller that answers badly or not at all.
class tst_MidiExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startupReadsTheControllersConfiguration();
    void sendDataDeliversTheStampedImage();
    void versionAndSerialNumberArrive();
    void unplugAndPlug();
    void quickReplugIsNoticed();
    void anotherMidiProgramChangesNothing();
    void cliGetBesideTheEditorKeepsItsEdits();
    void silentControllerFailsTheRead();
    void brokenReplyChangesNothing_data();
    void brokenReplyChangesNothing();

private:
    void startEditor();
    void waitUntilAnswersAreThrough();

    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void tst_MidiExchange::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    QVERIFY(m_jack.start());
    QCOMPARE(qgetenv("QUINTREL_MIDI_API"), QByteArray("jack"));
    QVERIFY(m_sim.start({"--version", "2.5.9", "--serial", "E2E-0042"}));
    // One editor for all cases: every JACK client that comes and goes risks a late cycle.
    startEditor();
}

void tst_MidiExchange::init()
{
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
    QVERIFY(m_window);
    QVERIFY(m_window->deviceExchange()->isConnected());
}

void tst_MidiExchange::cleanupTestCase()
{
    m_window.reset();
    m_sim.stop();
    m_jack.stop();
}

void tst_MidiExchange::startEditor()
{
    m_window = std::make_unique<MainWindow>();
    // The start-up probe has found the controller and sent the request before this line.
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QVERIFY(m_window->deviceExchange()->isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
}

void tst_MidiExchange::waitUntilAnswersAreThrough()
{
    // The simulator answers in order: once a version request's serial number is back, every
    // answer to an earlier request has been handled too.
    QTest::qWait(kSettleMs);
    QCOMPARE(m_sim.command("fault none"), QString("ok"));
    QSignalSpy serials(m_window.get(), &MainWindow::s_snNum);
    m_window->getVerData();
    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 1, kReplyTimeoutMs);
}

void tst_MidiExchange::startupReadsTheControllersConfiguration()
{
    DeviceExchange* exchange = m_window->deviceExchange();
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());
    const QByteArray image = m_window->dataManagement()->imageData();
    const QByteArray simImage = m_sim.dumpImage();
    QCOMPARE(simImage.size(), kImageSize);
    QCOMPARE(image.mid(7, 1000), simImage.mid(7, 1000));
    QCOMPARE(image.left(7), bytes({0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F}));
    QCOMPARE(image.at(1007), '\0');

    // Exactly one request: the editor's own ports coming up are no arrival.
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QTest::qWait(3 * DetectionDevice::kPollIntervalMs);
    QCOMPARE(updates.count(), 0);
}

void tst_MidiExchange::sendDataDeliversTheStampedImage()
{
    QByteArray preset(1010, '\0');
    for (int i = 10; i < preset.size(); ++i)
        preset[i] = char((i * 5 + 3) % 128);
    m_window->dataManagement()->loadPresetData(preset);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);

    m_window->sendData();

    // The hint waits for the read-back that verifies the write.
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kReplyTimeoutMs);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
    QVERIFY(m_sim.waitForEvent("received config"));
    const QByteArray expected =
        bytes({0xF0, 0x01, 0x00, 0x00, 0x00, 0x20, 0x6F}) + preset.mid(10) + bytes({0xF7});
    QCOMPARE(expected.size(), kImageSize);
    QCOMPARE(m_sim.dumpImage(), expected);
}

void tst_MidiExchange::versionAndSerialNumberArrive()
{
    QSignalSpy serials(m_window.get(), &MainWindow::s_snNum);

    m_window->getVerData();

    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 1, kReplyTimeoutMs);
    QCOMPARE(serials.at(0).at(0).toString(), QString("E2E-0042"));
    QCOMPARE(m_window->dataManagement()->getVerInfo(), (QVariantList{2, 5, 9}));

    // The controller may send its serial number unasked.
    QCOMPARE(m_sim.command("serial KQ-LATE-7"), QString("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 2, kReplyTimeoutMs);
    QCOMPARE(serials.at(1).at(0).toString(), QString("KQ-LATE-7"));
}

void tst_MidiExchange::unplugAndPlug()
{
    DeviceExchange* exchange = m_window->deviceExchange();
    QSignalSpy states(m_window.get(), &MainWindow::devStateChanged);

    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), kReplyTimeoutMs);
    for (const QList<QVariant>& arguments : qAsConst(states))
        QCOMPARE(arguments.at(0).toBool(), false);
    QVERIFY(!exchange->isConnected());
    QVERIFY(!exchange->isInputOpen());
    QVERIFY(!exchange->isOutputOpen());

    states.clear();
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));

    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).toBool(), true);
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{false, true}));
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());
}

void tst_MidiExchange::quickReplugIsNoticed()
{
    DeviceExchange* exchange = m_window->deviceExchange();
    DetectionDevice* detection = m_window->detectionDevice();
    QSignalSpy states(m_window.get(), &MainWindow::devStateChanged);
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);

    // Gone and back between two looks of the watch: the same port names, a new registration.
    detection->stopWatching();
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));
    detection->checkPorts();
    detection->startWatching();

    // The ports are listed on the watch's own thread; the look reports once it is back.
    QTRY_VERIFY_WITH_TIMEOUT(states.count() >= 2, kReplyTimeoutMs);
    QCOMPARE(states.first().at(0).toBool(), false);
    QCOMPARE(states.last().at(0).toBool(), true);
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);

    // The ports reopened on the new registration carry a write.
    m_window->dataManagement()->loadPresetData(editedPreset(3));
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);
    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kReplyTimeoutMs);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
    QVERIFY(m_sim.waitForEvent("received config"));
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), editedPreset(3).mid(10, 1000));
}

void tst_MidiExchange::anotherMidiProgramChangesNothing()
{
    DataManagement* data = m_window->dataManagement();
    data->loadPresetData(editedPreset(11));
    const QByteArray edited = data->imageData();
    QSignalSpy reports(m_window->detectionDevice(), &DetectionDevice::s_devTypeAndState);
    QSignalSpy states(m_window.get(), &MainWindow::devStateChanged);
    QSignalSpy updates(data, &DataManagement::s_updateDate);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);

    AnotherMidiProgram program;
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, kReplyTimeoutMs);
    program.stop();
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 2, kReplyTimeoutMs);
    // A configuration request sent meanwhile would have had its answer by now.
    waitUntilAnswersAreThrough();

    QCOMPARE(reports.at(0), (QList<QVariant>{QString(), true}));
    QCOMPARE(reports.at(1), (QList<QVariant>{QString(), false}));
    QCOMPARE(states.count(), 0);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(hints.count(), 0);
    QCOMPARE(data->imageData(), edited);

    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kReplyTimeoutMs);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
    QVERIFY(m_sim.waitForEvent("received config"));
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), edited.mid(7, 1000));
}

// quintrel-cli reads the configuration while the editor holds unsaved edits: the editor hears
// the controller's answer too, and leaves it to the program that asked.
void tst_MidiExchange::cliGetBesideTheEditorKeepsItsEdits()
{
    DataManagement* data = m_window->dataManagement();
    data->loadPresetData(editedPreset(13));
    const QByteArray edited = data->imageData();
    QSignalSpy updates(data, &DataManagement::s_updateDate);
    MessageCapture log;

    QProcess cli;
    QSignalSpy finished(&cli, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    const QString backup = m_dir.filePath("beside-the-editor.stm");
    cli.start(
        TestPaths::cli(),
        {"--settings", TestPaths::cliSettings(m_dir.filePath("settings.ini")), "get", backup});
    // The editor's event loop runs meanwhile, as it does beside a real command.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
             cli.readAllStandardError().constData());
    QVERIFY(QFile::exists(backup));
    waitUntilAnswersAreThrough();

    QCOMPARE(updates.count(), 0);
    QCOMPARE(data->imageData(), edited);
    // Heard, and left alone.
    const QString ignored = "configuration reply ignored: not asked for by this editor";
    QVERIFY(log.lines(QtInfoMsg).contains(ignored));
}

void tst_MidiExchange::silentControllerFailsTheRead()
{
    QCOMPARE(m_sim.command("fault no-reply"), QString("ok"));
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);

    m_window->getData();

    // A written request says nothing yet; the reply has two seconds to come.
    QCOMPARE(hints.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kReplyTimeoutMs);
    QCOMPARE(hints.at(0), (QList<QVariant>{false, false}));
    waitUntilAnswersAreThrough();
    QCOMPARE(updates.count(), 0);
    QCOMPARE(hints.count(), 1);
}

void tst_MidiExchange::brokenReplyChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("cut short") << "short-reply";
    QTest::newRow("unknown command") << "unknown-reply";
    QTest::newRow("half a reply") << "half-reply";
    QTest::newRow("garbage, no SysEx at all") << "garbage-reply";
    QTest::newRow("ten times the image") << "long-reply";
    // RtMidi joins the unfinished message and the reply into one.
    QTest::newRow("an unfinished message before the reply") << "prefixed-reply";
}

void tst_MidiExchange::brokenReplyChangesNothing()
{
    QFETCH(QString, fault);
    QCOMPARE(m_sim.command("fault " + fault), QString("ok"));
    m_window->dataManagement()->loadPresetData(editedPreset(3));
    const QByteArray imageBefore = m_window->dataManagement()->imageData();
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);

    m_window->getData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kReplyTimeoutMs);
    waitUntilAnswersAreThrough();

    QCOMPARE(hints.at(0), (QList<QVariant>{false, false}));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(m_window->dataManagement()->imageData(), imageBefore);
}

QTEST_MAIN(tst_MidiExchange)
#include "tst_MidiExchange.moc"
