/*
 * Runs the MIDI input and output ports against a fake backend that stands in for the driver, and
 * checks their return values, their log lines and what reaches the backend or the receiver.
 * Incoming messages take two steps: deliver hands one to the port as a driver would, and the
 * receiver gets it later, once the test waits and the event loop runs. Several tests depend on
 * that gap, because they overwrite the driver's buffer, close the port or fill the queue before
 * anything is handed over. To show that a message was dropped, they send a sentinel after it and
 * compare everything that arrived.
 */
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/SysExQueue.h"
#include "support/Bytes.h"
#include "support/FakeMidiBackend.h"
#include "support/MessageCapture.h"

#include <QtTest>
#include <chrono>

namespace {

// The client part of the port names set in init, which is the text before the first colon.
const QString kController = QStringLiteral("Kalvor Quintrel M70");

// The steady clock never runs backwards, so its readings can be put in order. The comparisons in
// arrivalTimeIsTakenOffTheDriver need the port to stamp messages from the same clock.
qint64 steadyNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Delivered last, so that its arrival shows that everything before it has been handed over.
const QByteArray kSentinel = QByteArray::fromHex("f07e7ef7");

} // namespace

/// The rules of the two ports over a fake MIDI system: they open once, close quietly, never
/// write while closed, and pass on only system-exclusive messages, each as a copy, on the
/// port's own thread.
class tst_MidiPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void deviceListsNameClients();
    void openTwiceOpensOnce();
    void openChecksTheDeviceAtTheIndex_data();
    void openChecksTheDeviceAtTheIndex();
    void closeOnClosedPortDoesNothing();
    void sendLongOnClosedPortFails();
    void sendLongWritesTheWholeMessage();
    void onlySystemExclusiveReachesTheReceiver_data();
    void onlySystemExclusiveReachesTheReceiver();
    void receiverGetsACopy();
    void noDeliveryAfterClose();
    void overflowDropsAndIsReported();
    void tooLongDropsAndIsReported();
    void arrivalTimeIsTakenOffTheDriver();

private:
    // Shared by all tests, while the ports are locals of each test and so are gone before it.
    FakeMidiBackend m_backend;
};

// Runs before every test and every data row, so a failure switch set by one does not reach the
// next. The open counters are not reset here.
void tst_MidiPort::init()
{
    // Index 0 is a foreign device and index 1 the controller, in both directions. The tests below
    // rely on these positions.
    m_backend.setInputPorts({"Midi Through:Midi Through Port-0 14:0", kController + ":out"});
    m_backend.setOutputPorts({"Midi Through:Midi Through Port-0 14:0", kController + ":in"});
    m_backend.setOpenFails(false);
    m_backend.setSendFails(false);
    m_backend.clearSentMessages();
}

void tst_MidiPort::deviceListsNameClients()
{
    // The first port name contains two colons, and only the part before the first is expected. The
    // keys are the indexes that open takes.
    const QMap<int, QString> expected{{0, "Midi Through"}, {1, kController}};
    QCOMPARE(listMidiInDevices(m_backend), expected);
    QCOMPARE(listMidiOutDevices(m_backend), expected);

    // A backend without ports gives empty maps, not an error.
    FakeMidiBackend empty;
    QVERIFY(listMidiInDevices(empty).isEmpty());
    QVERIFY(listMidiOutDevices(empty).isEmpty());
}

void tst_MidiPort::openTwiceOpensOnce()
{
    // The backend's counters run on from earlier tests, so only the difference tells what this one
    // opened.
    const int inputsBefore = m_backend.inputOpenCount();
    const int outputsBefore = m_backend.outputOpenCount();
    MidiInPort in(m_backend);
    MidiOutPort out(m_backend);
    MessageCapture capture;

    // Opening an open port reports success but neither reaches the backend nor logs a second line.
    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(out.open(1));
    QVERIFY(out.open(1));

    QCOMPARE(m_backend.inputOpenCount() - inputsBefore, 1);
    QCOMPARE(m_backend.outputOpenCount() - outputsBefore, 1);
    QCOMPARE(capture.lines(), QStringList({"midiIn open success", "midiOutOpen success"}));
}

void tst_MidiPort::openChecksTheDeviceAtTheIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("opens");

    // Only the first row meets all three conditions: the index exists, the name there matches and
    // the backend lets the port open. Each other row breaks just one of them.
    QTest::newRow("controller") << 1 << false << true;
    QTest::newRow("another device at the index") << 0 << false << false;
    QTest::newRow("index past the list") << 2 << false << false;
    QTest::newRow("held by another program") << 1 << true << false;
}

void tst_MidiPort::openChecksTheDeviceAtTheIndex()
{
    QFETCH(int, index);
    QFETCH(bool, busy);
    QFETCH(bool, opens);
    m_backend.setOpenFails(busy);
    MidiInPort in(m_backend);
    MidiOutPort out(m_backend);
    MessageCapture capture;

    // With a name given, the port at the index must also belong to that device. Other tests leave
    // the name out and open by index alone.
    QCOMPARE(in.open(
                 index, [](const QByteArray&) {}, kController),
             opens);
    QCOMPARE(out.open(index, kController), opens);

    QCOMPARE(in.isOpen(), opens);
    QCOMPARE(out.isOpen(), opens);
    const QStringList warnings = capture.lines(QtWarningMsg);
    // Each refused open logs exactly one warning, the input's first because it is tried first. A
    // wrong count ends the test here, before at() could read past the list.
    QCOMPARE(warnings.size(), opens ? 0 : 2);
    if (!opens) {
        QVERIFY(warnings.at(0).startsWith("midiInOpen error"));
        QVERIFY(warnings.at(1).startsWith("midiOutOpen error"));
    }
}

void tst_MidiPort::closeOnClosedPortDoesNothing()
{
    MidiInPort in(m_backend);
    MidiOutPort out(m_backend);
    MessageCapture capture;

    in.close();
    out.close();

    QVERIFY(capture.lines().isEmpty());
    QVERIFY(capture.lines(QtWarningMsg).isEmpty());

    // The second half closes ports that were open before. The repeated close adds no log line, so
    // the list has one per port.
    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(out.open(1));
    in.close();
    out.close();
    in.close();
    out.close();
    QCOMPARE(capture.lines(), QStringList({"midiIn open success", "midiOutOpen success",
                                           "midiIn close ", "midiOut close"}));
    QCOMPARE(m_backend.openInputs(), 0);
    QCOMPARE(m_backend.openOutputs(), 0);
}

void tst_MidiPort::sendLongOnClosedPortFails()
{
    MidiOutPort out(m_backend);
    // Framed by F0 and F7, so the closed port is what makes the sends fail, once before the first
    // open and once after a close.
    const QByteArray message = bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F, 0xF7});

    QVERIFY(!out.sendLong(message.constData(), message.size()));
    QVERIFY(out.open(1));
    out.close();
    QVERIFY(!out.sendLong(message.constData(), message.size()));

    QVERIFY(m_backend.sentMessages().isEmpty());
}

void tst_MidiPort::sendLongWritesTheWholeMessage()
{
    MidiOutPort out(m_backend);
    QVERIFY(out.open(1));
    // 1008 bytes is the longest message the controller sends, as the input port's warning puts it.
    QByteArray message(1008, '\x11');
    message[0] = char(0xF0);
    message[1007] = char(0xF7);

    QVERIFY(out.sendLong(message.constData(), message.size()));
    m_backend.setSendFails(true);
    QVERIFY(!out.sendLong(message.constData(), message.size()));

    // Holds the message once and in one piece: the failed second send left nothing behind.
    QCOMPARE(m_backend.sentMessages(), QList<QByteArray>{message});
}

void tst_MidiPort::onlySystemExclusiveReachesTheReceiver_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("received");

    // Channel messages, a real-time byte and an empty message have no leading F0 and must be held
    // back. The empty one has no first byte to look at.
    QTest::newRow("note on") << bytes({0x90, 0x40, 0x7F}) << false;
    QTest::newRow("control change") << bytes({0xB1, 0x46, 0x10}) << false;
    QTest::newRow("clock") << bytes({0xF8}) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("system exclusive") << bytes({0xF0, 0x04, 0, 0, 0, 1, 2, 3, 0xF7}) << true;
    QByteArray longest(int(MidiInPort::kLongestMessage), '\x11');
    longest[0] = char(0xF0);
    longest[longest.size() - 1] = char(0xF7);
    QTest::newRow("the longest the controller sends") << longest << true;
    // Cuts off the final F7 and appends 0x11 and F7, which makes 1009 bytes out of 1008. The
    // framing stays valid, so length alone decides.
    QTest::newRow("one byte longer") << longest.left(longest.size() - 1) + "\x11\xF7" << false;
}

void tst_MidiPort::onlySystemExclusiveReachesTheReceiver()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, received);
    MidiInPort in(m_backend);
    QList<QByteArray> messages;
    QVERIFY(in.open(1, [&messages](const QByteArray& m) { messages << m; }));

    m_backend.deliver(message);
    m_backend.deliver(kSentinel);

    QTRY_VERIFY(messages.contains(kSentinel));
    const QList<QByteArray> expected =
        received ? QList<QByteArray>{message, kSentinel} : QList<QByteArray>{kSentinel};
    // Comparing whole lists also catches a message that is handed over twice or out of order.
    QCOMPARE(messages, expected);
}

void tst_MidiPort::receiverGetsACopy()
{
    MidiInPort in(m_backend);
    QByteArray received;
    QVERIFY(in.open(1, [&received](const QByteArray& m) { received = m; }));
    const QByteArray original = bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 'K', 'Q', 0xF7});

    // The buffer is overwritten before the event loop gets to run the receiver. A port that kept
    // only a pointer would hand over ten bytes of 0x55.
    m_backend.deliver(original);
    // The driver fills the buffer it handed out with the next message.
    QCOMPARE(m_backend.reuseDriverBuffer('\x55'), QByteArray(original.size(), '\x55'));

    QTRY_VERIFY(!received.isEmpty());
    QCOMPARE(received, original);
}

void tst_MidiPort::noDeliveryAfterClose()
{
    MidiInPort in(m_backend);
    QList<QByteArray> beforeClose;
    QVERIFY(in.open(1, [&beforeClose](const QByteArray& m) { beforeClose << m; }));
    // Received, but not yet handed over when the port closes.
    m_backend.deliver(bytes({0xF0, 0x02, 0xF7}));
    // No event loop has run since the delivery, so the first message is still waiting at this
    // point.
    in.close();
    m_backend.deliver(bytes({0xF0, 0x04, 0xF7}));
    QCOMPARE(m_backend.openInputs(), 0);

    // Reopening the same port shows that the waiting message was discarded, not merely delayed: it
    // must reach neither the old receiver nor the new one.
    QList<QByteArray> afterReopen;
    QVERIFY(in.open(1, [&afterReopen](const QByteArray& m) { afterReopen << m; }));
    m_backend.deliver(kSentinel);

    QTRY_VERIFY(!afterReopen.isEmpty());
    QCOMPARE(afterReopen, QList<QByteArray>{kSentinel});
    QVERIFY(beforeClose.isEmpty());
}

void tst_MidiPort::overflowDropsAndIsReported()
{
    MidiInPort in(m_backend);
    QList<QByteArray> messages;
    QVERIFY(in.open(1, [&messages](const QByteArray& m) { messages << m; }));
    const int length = 1008;
    // Every queued message takes its own length plus a fixed overhead, and the division rounds
    // down to whole entries. With a capacity of 65536 and an overhead of 16, for example, 64
    // messages would fit.
    const int fitting = int(SysExQueue::kCapacity / (length + SysExQueue::kEntryOverhead));
    const int dropped = 5;
    QList<QByteArray> sent;
    for (int i = 0; i < fitting + dropped; ++i) {
        // The index as filler makes neighbouring messages differ, so the comparison below shows
        // which ones were kept.
        QByteArray message(length, char(i));
        message[0] = char(0xF0);
        message[length - 1] = char(0xF7);
        sent << message;
    }
    MessageCapture capture;

    // All of them arrive before the port's thread gets to take any.
    for (const QByteArray& message : qAsConst(sent))
        m_backend.deliver(message);

    QTRY_COMPARE(messages.size(), fitting);
    // The earliest messages survive in order, and those that find the queue full are lost.
    QCOMPARE(messages, sent.mid(0, fitting));
    // One warning carries the total of five, instead of one warning for each lost message.
    QCOMPARE(capture.lines(QtWarningMsg),
             QStringList{QString("MIDI input: %1 system-exclusive messages dropped, the receive "
                                 "queue was full")
                             .arg(dropped)});

    // Once taken, the queue has room again.
    m_backend.deliver(kSentinel);
    QTRY_COMPARE(messages.size(), fitting + 1);
    QCOMPARE(messages.last(), kSentinel);
    // Still the one warning: drops already reported are not reported again with the next message.
    QCOMPARE(capture.lines(QtWarningMsg).size(), 1);
}

// An unfinished message joined to the next one, or no controller's at all.
void tst_MidiPort::tooLongDropsAndIsReported()
{
    MidiInPort in(m_backend);
    QList<QByteArray> messages;
    QVERIFY(in.open(1, [&messages](const QByteArray& m) { messages << m; }));
    // 7 + 300 + 2 + 1005 + 1 gives the 1315 bytes named in the warning. It begins with F0 and ends
    // with F7, so only its length gives it away.
    QByteArray joined = bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F}) + QByteArray(300, 0x11) +
                        bytes({0xF0, 0x02}) + QByteArray(1005, 0x22) + bytes({0xF7});
    MessageCapture capture;

    m_backend.deliver(joined);
    m_backend.deliver(kSentinel);

    QTRY_VERIFY(messages.contains(kSentinel));
    QCOMPARE(messages, QList<QByteArray>{kSentinel});
    QCOMPARE(capture.lines(QtWarningMsg),
             QStringList{"MIDI input: dropped a system-exclusive message of 1315 bytes, longer "
                         "than the 1008 bytes the controller sends at most"});
}

void tst_MidiPort::arrivalTimeIsTakenOffTheDriver()
{
    MidiInPort in(m_backend);
    qint64 arrivedAt = 0;
    qint64 handedOverAt = 0;
    // The named type picks the form of receiver that also gets the arrival time in nanoseconds.
    const MidiInPort::TimedReceiver receiver = [&](const QByteArray&, qint64 at) {
        arrivedAt = at;
        handedOverAt = steadyNanoseconds();
    };
    QVERIFY(in.open(1, receiver));

    const qint64 before = steadyNanoseconds();
    m_backend.deliver(kSentinel);
    const qint64 after = steadyNanoseconds();

    QTRY_VERIFY(arrivedAt != 0);
    // The stamp has to fall within the deliver call. With before at 1000 and after at 1400, 1200
    // passes, while a stamp taken at the handover, say at 5000, would fail.
    QVERIFY(arrivedAt >= before);
    QVERIFY(arrivedAt <= after);
    // Shows that the receiver ran after deliver had returned, not inside it.
    QVERIFY(handedOverAt > after);
}

// Needs no display, but still provides the event loop through which the messages are handed over.
QTEST_GUILESS_MAIN(tst_MidiPort)
#include "tst_MidiPort.moc"
