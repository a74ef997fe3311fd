/*
 * Tests the controller simulator from outside, through its JACK MIDI ports, its commands, its
 * control socket and its exit codes. A raw RtMidi client plays the computer's end of the cable: it
 * sends requests, and its callback gathers the replies under a mutex for the test thread to wait
 * on. One JACK server serves the whole run, while the simulator is started by the test that needs
 * it and stopped after each test. Ports must exist before the peer can connect, so tests that
 * start unplugged or replug connect it themselves.
 */
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <rtmidi/RtMidi.h>

namespace {

// The second byte is the command: 02 asks for the configuration and 04 for the version.
const QByteArray configurationRequest = QByteArray::fromHex("f002000000206ff7");
const QByteArray versionRequest = QByteArray::fromHex("f004000000206ff7");
// Named from the simulator's side: the peer's output connects to "in", and its input to "out".
const std::string controllerIn = "Kalvor Quintrel M70:in";
const std::string controllerOut = "Kalvor Quintrel M70:out";

// What a test needs of the other side of the cable: a raw RtMidi client on JACK, wired to the
// simulator's ports, collecting every system-exclusive message it receives.
class MidiPeer
{
public:
    // Closes the ports explicitly because members are destroyed in reverse order: the mutex and
    // the message list would otherwise go while the input could still call back into them.
    ~MidiPeer() { disconnect(); }

    /// Opens fresh ports and connects them to the simulator; false if its ports are missing.
    bool connect()
    {
        // The old input goes first, so no late callback can add a message after the list has been
        // emptied.
        disconnect();
        takeMessages();
        try {
            m_in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "sim-test-in");
            m_out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "sim-test-out");
            // RtMidi drops system-exclusive messages by default. The first argument lets them
            // through, while timing and active sensing stay filtered out.
            m_in->ignoreTypes(false, true, true);
            // Set before the port opens, so that the first message already goes to the callback
            // and not to RtMidi's own queue.
            m_in->setCallback(&MidiPeer::onMessage, this);
            const int inIndex = portIndex(*m_in, controllerOut);
            const int outIndex = portIndex(*m_out, controllerIn);
            // The unopened clients stay behind in this case, until the next connect() or
            // disconnect() releases them.
            if (inIndex < 0 || outIndex < 0)
                return false;
            m_in->openPort(unsigned(inIndex));
            m_out->openPort(unsigned(outIndex));
            // JACK takes a new connection into its graph from a later process cycle (5 ms
            // each here): a message sent at once may run on the old graph and go nowhere.
            QTest::qWait(100);
        } catch (const RtMidiError& error) {
            qWarning() << "RtMidi:" << error.what();
            return false;
        }
        return true;
    }

    void disconnect()
    {
        // Resetting an empty pointer does nothing, so this may be called repeatedly or without an
        // earlier connect().
        m_in.reset();
        m_out.reset();
    }

    bool send(const QByteArray& message)
    {
        try {
            // Needs a preceding connect(): m_out is null before it and after disconnect().
            m_out->sendMessage(reinterpret_cast<const unsigned char*>(message.constData()),
                               size_t(message.size()));
        } catch (const RtMidiError& error) {
            qWarning() << "RtMidi:" << error.what();
            return false;
        }
        return true;
    }

    /// The messages received so far, oldest first, after waiting until `count` have come or
    /// `timeoutMs` passed.
    QList<QByteArray> waitForMessages(int count, int timeoutMs = Waits::midiAnswerMs)
    {
        QElapsedTimer timer;
        timer.start();
        // Counts everything since the list was last emptied, so call takeMessages() first to wait
        // for new messages only. The mutex is free during the 5 ms pauses, which lets the callback
        // add to the list.
        while (received().size() < count && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        // May hold fewer messages than asked for after a timeout, or more if several came
        // together. They stay in the list.
        return received();
    }

    QList<QByteArray> takeMessages()
    {
        QMutexLocker lock(&m_mutex);
        // Hands over the messages and leaves an empty list in one locked step, so none can arrive
        // in between and get lost.
        return std::exchange(m_messages, {});
    }

    /// Every port name the JACK server lists, seen from an RtMidi output (destinations) and
    /// input (sources).
    static QStringList portNames()
    {
        QStringList names;
        try {
            // Uses clients of its own, so the ports can be listed whether or not a peer is
            // connected.
            RtMidiOut out(RtMidi::UNIX_JACK, "sim-test-list");
            RtMidiIn in(RtMidi::UNIX_JACK, "sim-test-list");
            for (unsigned i = 0; i < out.getPortCount(); ++i)
                names << QString::fromStdString(out.getPortName(i));
            for (unsigned i = 0; i < in.getPortCount(); ++i)
                names << QString::fromStdString(in.getPortName(i));
        } catch (const RtMidiError& error) {
            qWarning() << "RtMidi:" << error.what();
        }
        return names;
    }

private:
    QList<QByteArray> received()
    {
        QMutexLocker lock(&m_mutex);
        // The copy is made while the lock is held, so the caller can read it as the callback goes
        // on appending.
        return m_messages;
    }

    static int portIndex(RtMidi& midi, const std::string& name)
    {
        for (unsigned i = 0; i < midi.getPortCount(); ++i) {
            // Only the full name matches. The index is good only while the port list stays
            // unchanged, so it is used at once.
            if (midi.getPortName(i) == name)
                return int(i);
        }
        return -1;
    }

    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        // Runs on a JACK thread, not on the test's; self is the pointer handed to setCallback().
        auto* peer = static_cast<MidiPeer*>(self);
        QMutexLocker lock(&peer->m_mutex);
        // Copies the bytes, because the vector belongs to RtMidi and is not ours to keep after the
        // callback returns.
        peer->m_messages << QByteArray(reinterpret_cast<const char*>(message->data()),
                                       int(message->size()));
    }

    std::unique_ptr<RtMidiIn> m_in;
    std::unique_ptr<RtMidiOut> m_out;
    QMutex m_mutex;
    QList<QByteArray> m_messages;
};

bool controllerListed()
{
    const QStringList names = MidiPeer::portNames();
    // Both directions must be present, so the negated form holds as soon as one of the ports is
    // gone.
    return names.contains(QString::fromStdString(controllerIn)) &&
           names.contains(QString::fromStdString(controllerOut));
}

} // namespace

class tst_Simulator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void configurationRequestGetsImage();
    void versionAndSerialNumber();
    void configurationWriteBecomesImage();
    void unplugAndPlug();
    void faults_data();
    void faults();
    void startOptions();
    void controlSocket();
    void invalidOptionsEndTheSimulator_data();
    void invalidOptionsEndTheSimulator();
    void endsWhenTheServerGoes();

private:
    bool startSimulator(const QStringList& arguments = {});

    // Shared by all tests, whereas the simulator and the peer are reset in cleanup().
    JackServer m_jack;
    SimProcess m_sim;
    MidiPeer m_peer;
};

void tst_Simulator::initTestCase()
{
    QVERIFY(m_jack.start());
}

void tst_Simulator::cleanup()
{
    // Runs after every test function and data row, also after a failure, so no simulator or
    // message is carried over into the next one.
    m_peer.disconnect();
    m_sim.stop();
}

bool tst_Simulator::startSimulator(const QStringList& arguments)
{
    if (!m_sim.start(arguments))
        return false;
    // Without ports there is nothing to connect to; the test has to call m_peer.connect() after
    // its "plug" command.
    if (arguments.contains("--unplugged"))
        return true;
    return m_peer.connect();
}

void tst_Simulator::configurationRequestGetsImage()
{
    QVERIFY(startSimulator());
    QVERIFY(m_peer.send(configurationRequest));
    const QList<QByteArray> replies = m_peer.waitForMessages(1);
    QCOMPARE(replies.size(), 1);
    const QByteArray reply = replies.first();
    // Seven header bytes, 1000 bytes of settings and the closing F7 make 1008.
    QCOMPARE(reply.size(), 1008);
    QCOMPARE(reply.left(7).toHex(), QByteArray("f002000000206f"));
    QCOMPARE(quint8(reply.back()), quint8(0xF7));
    QCOMPARE(reply.mid(7, 1000), m_sim.dumpImage().mid(7, 1000));
    // Offsets count from the start of the message, so 9 is settings byte 2, and 458 below is
    // settings byte 451.
    QCOMPARE(reply.mid(9, 3).toHex(), QByteArray("003c02")); // pad 0: note 60 on channel 2
    QCOMPARE(quint8(reply.at(458)), quint8(70));             // knob 0: CC 70
}

void tst_Simulator::versionAndSerialNumber()
{
    QVERIFY(startSimulator({"--version", "4.5.6", "--serial", "SIM-42"}));
    QVERIFY(m_peer.send(versionRequest));
    // A single version request brings two messages, the version first and then the serial number.
    QList<QByteArray> replies = m_peer.waitForMessages(2);
    QCOMPARE(replies.size(), 2);
    // Version "4.5.6" travels as the three bytes 04 05 06 before the closing F7.
    QCOMPARE(replies.at(0).toHex(), QByteArray("f004000000040506f7"));
    QCOMPARE(replies.at(1),
             QByteArray::fromHex("f006000000206f") + "SIM-42" + QByteArray::fromHex("00f7"));

    // Clears the two earlier replies, so the next wait can be met only by the message that the
    // command triggers.
    m_peer.takeMessages();
    // The serial number is everything after the first space, so it may contain spaces itself. The
    // simulator sends it without a request.
    QCOMPARE(m_sim.command("serial NOW 1"), QString("ok"));
    replies = m_peer.waitForMessages(1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first(),
             QByteArray::fromHex("f006000000206f") + "NOW 1" + QByteArray::fromHex("00f7"));
}

void tst_Simulator::configurationWriteBecomesImage()
{
    QVERIFY(startSimulator());
    QByteArray write = QByteArray::fromHex("f001000000206f");
    for (int i = 0; i < 1000; ++i)
        write += char((i * 7) % 128);
    write += char(0xF7);
    QVERIFY(m_peer.send(write));
    // The write travels asynchronously; a dump taken before this event could still show the old
    // image.
    QVERIFY(m_sim.waitForEvent("received config"));
    QCOMPARE(m_sim.dumpImage().toHex(), write.toHex());

    QVERIFY(m_peer.send(configurationRequest));
    const QList<QByteArray> replies = m_peer.waitForMessages(1);
    QCOMPARE(replies.size(), 1);
    // Only the settings are compared here, because the reply carries command 02 where the write
    // had 01.
    QCOMPARE(replies.first().mid(7, 1000), write.mid(7, 1000));
}

void tst_Simulator::unplugAndPlug()
{
    QVERIFY(startSimulator());
    QVERIFY(controllerListed());

    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    QVERIFY(!controllerListed());
    QCOMPARE(m_sim.command("serial X"), QString("error unplugged"));
    // Unplugging twice is no error and gives the same answer, unlike sending a serial number while
    // unplugged.
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));

    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));
    QVERIFY(controllerListed());
    // The earlier connection ended with the simulator's old ports, so the peer must open new ones.
    QVERIFY(m_peer.connect());
    QVERIFY(m_peer.send(configurationRequest));
    // value(0) gives an empty array when nothing came, so silence fails the size comparison
    // instead of reading past the list.
    QCOMPARE(m_peer.waitForMessages(1).value(0).size(), 1008);
}

void tst_Simulator::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("replyLength"); // 0: no reply at all
    QTest::addColumn<int>("replyCommand");

    QTest::newRow("no-reply") << "no-reply" << configurationRequest << 0 << 0;
    QTest::newRow("no-reply, version") << "no-reply" << versionRequest << 0 << 0;
    // The reply is cut to 101 bytes but keeps its command 02; the next row keeps the full length
    // and changes the command to 7A.
    QTest::newRow("short-reply") << "short-reply" << configurationRequest << 101 << 0x02;
    QTest::newRow("unknown-reply") << "unknown-reply" << configurationRequest << 1008 << 0x7A;
    QTest::newRow("back to none") << "none" << configurationRequest << 1008 << 0x02;
}

void tst_Simulator::faults()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(int, replyLength);
    QFETCH(int, replyCommand);

    // Starts with a fault already set, so each row also proves that the command replaces it. The
    // "none" row expects the normal 1008 bytes with command 02 again.
    QVERIFY(startSimulator({"--fault", "unknown-reply"}));
    QCOMPARE(m_sim.command("fault " + fault), QString("ok"));
    QVERIFY(m_peer.send(request));
    if (replyLength == 0) {
        // Silence for a while, though the link still carries what the simulator sends.
        QVERIFY(m_peer.waitForMessages(1, 300).isEmpty());
        // Rules out a dead connection as the cause of the silence: the serial message, command 06,
        // must still come through.
        QCOMPARE(m_sim.command("serial PING"), QString("ok"));
        const QList<QByteArray> messages = m_peer.waitForMessages(1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(quint8(messages.first().at(1)), quint8(0x06));
        return;
    }
    const QByteArray reply = m_peer.waitForMessages(1).value(0);
    // Checked before the bytes are read: a failed comparison leaves the function, so an empty
    // reply never reaches at(1).
    QCOMPARE(reply.size(), replyLength);
    QCOMPARE(int(quint8(reply.at(1))), replyCommand);
    QCOMPARE(quint8(reply.back()), quint8(0xF7));
}

void tst_Simulator::startOptions()
{
    // A preset file's settings become the image; --unplugged starts without ports.
    QTemporaryDir dir;
    // The record is 1010 bytes long: six of text and four more in front, then 1000 bytes of
    // settings, which alone reach the image.
    QByteArray record = QByteArray("V1.0.0") + QByteArray::fromHex("0000e703");
    record += QByteArray(1000, 0x05);
    const QString preset = dir.filePath("five.stm");
    QFile file(preset);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record);
    // Closing writes out buffered data, so the simulator finds the complete file when it starts.
    file.close();

    QVERIFY(startSimulator({"--preset", preset, "--unplugged"}));
    QVERIFY(!controllerListed());
    // The image can be dumped while unplugged, so the preset is checked before MIDI is involved.
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), QByteArray(1000, 0x05));
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));
    QVERIFY(m_peer.connect());
    QVERIFY(m_peer.send(configurationRequest));
    QCOMPARE(m_peer.waitForMessages(1).value(0).mid(7, 1000), QByteArray(1000, 0x05));
}

void tst_Simulator::controlSocket()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("control");
    QVERIFY(startSimulator({"--control-socket", path}));
    QLocalSocket socket;
    socket.connectToServer(path);
    QVERIFY(socket.waitForConnected(3000));
    // Two commands in one write check that the simulator splits its input at line ends and answers
    // each in order.
    socket.write("dump\nbogus\n");
    QTRY_VERIFY(socket.canReadLine());
    QCOMPARE(socket.readLine().trimmed(), "ok image " + m_sim.dumpImage().toHex());
    QTRY_VERIFY(socket.canReadLine());
    QVERIFY(socket.readLine().startsWith("error unknown command"));

    socket.write("quit\n");
    QTRY_VERIFY(socket.canReadLine());
    // The answer to "quit" has to arrive before the process ends, and the exit code is then 0.
    QCOMPARE(socket.readLine().trimmed(), QByteArray("ok"));
    QVERIFY(m_sim.waitForExit(3000));
    QCOMPARE(m_sim.exitCode(), 0);
    QVERIFY(!controllerListed());
}

void tst_Simulator::invalidOptionsEndTheSimulator_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Unusable option values end with code 2, while a client name already in use on the JACK
    // server ends with 1. "system" is the name that JACK gives its own driver's ports.
    QTest::newRow("unknown fault")
        << QStringList{"--fault", "fast-hid"} << 2 << "unknown fault \"fast-hid\"";
    QTest::newRow("missing preset")
        << QStringList{"--preset", "/nonexistent/x.stm"} << 2 << "cannot read the preset";
    QTest::newRow("name taken") << QStringList{"--name", "system"} << 1 << "is taken";
}

void tst_Simulator::invalidOptionsEndTheSimulator()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Uses a plain QProcess because these runs must end by themselves, with the reason on standard
    // error and without announcing "ready".
    QProcess sim;
    sim.start(TestPaths::simulator(), arguments);
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), exitCode);
    const QString error = QString::fromUtf8(sim.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!sim.readAllStandardOutput().contains("ready"));
}

void tst_Simulator::endsWhenTheServerGoes()
{
    // A second server, so that stopping it does not take the shared one away from other tests.
    JackServer doomed;
    QVERIFY(doomed.start());
    QVERIFY(m_sim.start());
    doomed.stop();
    QVERIFY(m_sim.waitForExit(5000));
    // Losing the server counts as a failure, code 1, in contrast to the 0 after "quit".
    QCOMPARE(m_sim.exitCode(), 1);
    // Points JACK clients opened later, here or in child processes, back at the shared server.
    qputenv("JACK_DEFAULT_SERVER", m_jack.name().toLocal8Bit());
}

QTEST_GUILESS_MAIN(tst_Simulator)
#include "tst_Simulator.moc"
