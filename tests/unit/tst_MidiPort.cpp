#include "midi/FakeMidiBackend.h"
#include "midi/MidiDeviceList.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "support/Bytes.h"
#include "support/MessageCapture.h"

#include <QtTest>

namespace {

const QString kController = QStringLiteral("Kalvor Quintrel M70");

} // namespace

/// The rules of the two ports over a fake MIDI system: they open once, close quietly, never
/// write while closed, and pass on only system-exclusive messages, each as a copy.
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

private:
    FakeMidiBackend m_backend;
};

void tst_MidiPort::init()
{
    m_backend.setInputPorts({"Midi Through:Midi Through Port-0 14:0", kController + ":out"});
    m_backend.setOutputPorts({"Midi Through:Midi Through Port-0 14:0", kController + ":in"});
    m_backend.setOpenFails(false);
    m_backend.setSendFails(false);
    m_backend.clearSentMessages();
}

void tst_MidiPort::deviceListsNameClients()
{
    const QMap<int, QString> expected{{0, "Midi Through"}, {1, kController}};
    QCOMPARE(listMidiInDevices(m_backend), expected);
    QCOMPARE(listMidiOutDevices(m_backend), expected);

    FakeMidiBackend empty;
    QVERIFY(listMidiInDevices(empty).isEmpty());
    QVERIFY(listMidiOutDevices(empty).isEmpty());
}

void tst_MidiPort::openTwiceOpensOnce()
{
    const int inputsBefore = m_backend.inputOpenCount();
    const int outputsBefore = m_backend.outputOpenCount();
    MidiInPort in(m_backend);
    MidiOutPort out(m_backend);
    MessageCapture capture;

    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(out.open(1));
    QVERIFY(out.open(1));

    QCOMPARE(m_backend.inputOpenCount() - inputsBefore, 1);
    QCOMPARE(m_backend.outputOpenCount() - outputsBefore, 1);
    QCOMPARE(capture.lines(), QStringList({"midiIn open sucess", "midiOutOpen sucess"}));
}

void tst_MidiPort::openChecksTheDeviceAtTheIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("opens");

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

    QCOMPARE(in.open(
                 index, [](const QByteArray&) {}, kController),
             opens);
    QCOMPARE(out.open(index, kController), opens);

    QCOMPARE(in.isOpen(), opens);
    QCOMPARE(out.isOpen(), opens);
    const QStringList warnings = capture.lines(QtWarningMsg);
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

    QVERIFY(in.open(1, [](const QByteArray&) {}));
    QVERIFY(out.open(1));
    in.close();
    out.close();
    in.close();
    out.close();
    QCOMPARE(capture.lines(), QStringList({"midiIn open sucess", "midiOutOpen sucess",
                                           "midiIn close ", "midiOut close"}));
    QCOMPARE(m_backend.openInputs(), 0);
    QCOMPARE(m_backend.openOutputs(), 0);
}

void tst_MidiPort::sendLongOnClosedPortFails()
{
    MidiOutPort out(m_backend);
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
    QByteArray message(1008, '\x11');
    message[0] = char(0xF0);
    message[1007] = char(0xF7);

    QVERIFY(out.sendLong(message.constData(), message.size()));
    m_backend.setSendFails(true);
    QVERIFY(!out.sendLong(message.constData(), message.size()));

    QCOMPARE(m_backend.sentMessages(), QList<QByteArray>{message});
}

void tst_MidiPort::onlySystemExclusiveReachesTheReceiver_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("received");

    QTest::newRow("note on") << bytes({0x90, 0x40, 0x7F}) << false;
    QTest::newRow("control change") << bytes({0xB1, 0x46, 0x10}) << false;
    QTest::newRow("clock") << bytes({0xF8}) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("system exclusive") << bytes({0xF0, 0x04, 0, 0, 0, 1, 2, 3, 0xF7}) << true;
}

void tst_MidiPort::onlySystemExclusiveReachesTheReceiver()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, received);
    MidiInPort in(m_backend);
    QList<QByteArray> messages;
    QVERIFY(in.open(1, [&messages](const QByteArray& m) { messages << m; }));

    m_backend.deliver(message);

    QCOMPARE(messages, received ? QList<QByteArray>{message} : QList<QByteArray>{});
}

void tst_MidiPort::receiverGetsACopy()
{
    MidiInPort in(m_backend);
    QByteArray received;
    QVERIFY(in.open(1, [&received](const QByteArray& m) { received = m; }));
    QByteArray driverBuffer = bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 'K', 'Q', 0xF7});
    const QByteArray original = driverBuffer;

    m_backend.deliver(driverBuffer);
    // The driver fills its buffer with the next message.
    driverBuffer.fill('\x55');

    QCOMPARE(received, original);
}

void tst_MidiPort::noDeliveryAfterClose()
{
    MidiInPort in(m_backend);
    int calls = 0;
    QVERIFY(in.open(1, [&calls](const QByteArray&) { ++calls; }));
    in.close();

    m_backend.deliver(bytes({0xF0, 0x02, 0xF7}));

    QCOMPARE(calls, 0);
    QCOMPARE(m_backend.openInputs(), 0);
}

QTEST_GUILESS_MAIN(tst_MidiPort)
#include "tst_MidiPort.moc"
