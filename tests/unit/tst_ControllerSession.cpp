/*
 * Exercises the session that sends requests to the controller and picks out the replies, with an
 * in-memory backend in place of a MIDI system. The one backend lives as long as the test object,
 * and init() restores its ports and sent list before each run. A session test opens a session on
 * the pair found, queues or delivers messages, reads or writes, and checks the result, the error
 * text or what was sent. Queued messages arrive only while the session's wait processes events, so
 * they have to be queued before the read.
 */
#include "midi/ControllerSession.h"
#include "midi/SysExMessages.h"
#include "support/FakeMidiBackend.h"
#include "support/MessageCapture.h"

#include <QTimer>
#include <QtTest>
#include <chrono>
#include <thread>

namespace {

// Names are seen from the controller's side: its `:in` is an output port for this program and its
// `:out` an input port, which is why init() lists them crosswise.
const QString ControllerIn = "Kalvor Quintrel M70:in";
const QString ControllerOut = "Kalvor Quintrel M70:out";
const int TimeoutMs = 2000;

/// A configuration reply whose settings bytes all hold `fill`.
QByteArray configurationReply(char fill)
{
    // 7 header bytes, 1000 filler bytes and F7 make 1008, the length the session demands. `fill`
    // has to stay below 0x80, or it would count as a status byte.
    QByteArray reply = QByteArray::fromHex("f002000000206f") + QByteArray(1000, fill);
    return reply + char(0xF7);
}

QByteArray versionReply(int major, int minor, int patch)
{
    QByteArray reply = QByteArray::fromHex("f004000000");
    return reply + char(major) + char(minor) + char(patch) + char(0xF7);
}

QByteArray serialMessage(const QByteArray& serial)
{
    // A zero byte follows the serial; the tests expect it not to show up in Identity::serial.
    return QByteArray::fromHex("f006000000206f") + serial + QByteArray::fromHex("00f7");
}

} // namespace

/// The command-line program's own request and answer matching, over a MIDI system in memory.
class tst_ControllerSession : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void controllersArePairedByName();
    void takesTheAnswerToItsOwnRequest();
    void answersOfAnotherKindAreIgnored();
    void silentControllerTimesOut();
    void damagedConfigurationReplyIsRefused_data();
    void damagedConfigurationReplyIsRefused();
    void unansweredRequestIsAskedOnceMore_data();
    void unansweredRequestIsAskedOnceMore();
    void controllerListedLateIsFound();
    void identityIsVersionAndSerial();
    void identityWithoutSerial();
    void writeIsTheStampedImage();
    void imageWithAStatusByteIsNotWritten();

private:
    /// Delivers the messages one after the other once the session waits.
    void deliverWhileWaiting(const QList<QByteArray>& messages);
    ControllerSession::Ports onlyController();

    FakeMidiBackend m_backend;
};

void tst_ControllerSession::init()
{
    // Qt Test calls this before each data row too. It does not reset the send hook or the
    // send-failure flag, so a test that sets one clears it itself.
    m_backend.setInputPorts({ControllerOut});
    m_backend.setOutputPorts({ControllerIn});
    m_backend.clearSentMessages();
}

void tst_ControllerSession::deliverWhileWaiting(const QList<QByteArray>& messages)
{
    // A zero timer fires on the next pass through the event loop, that is inside the read that
    // follows. The list is captured by value because the caller's temporary is gone by then.
    QTimer::singleShot(0, this, [this, messages] {
        for (const QByteArray& message : messages)
            m_backend.deliver(message);
    });
}

ControllerSession::Ports tst_ControllerSession::onlyController()
{
    const QList<ControllerSession::Ports> controllers =
        ControllerSession::findControllers(m_backend);
    return controllers.value(0);
}

void tst_ControllerSession::controllersArePairedByName()
{
    // Only the middle name counts: a trailing port number is accepted, but `M70x` is another
    // client although it begins alike. The indexes refer to the backend's full lists, hence input
    // 1 beside output 0.
    m_backend.setInputPorts({"Synth:out", ControllerOut + " 20:1", "Kalvor Quintrel M70x:out"});
    m_backend.setOutputPorts({ControllerIn, "Synth:in"});
    const QList<ControllerSession::Ports> controllers =
        ControllerSession::findControllers(m_backend);
    QCOMPARE(controllers.size(), 1);
    QCOMPARE(controllers.first().inputIndex, 1);
    QCOMPARE(controllers.first().inputName, ControllerOut + " 20:1");
    QCOMPARE(controllers.first().outputIndex, 0);
    QCOMPARE(controllers.first().outputName, ControllerIn);
}

// Another program's answer that came in before this program's request is not taken for the
// answer to it, though it is handled only while the session waits.
void tst_ControllerSession::takesTheAnswerToItsOwnRequest()
{
    MessageCapture log;
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    // Delivered after open() but before the request, so it is already there when the read starts.
    // The read has to skip it, log that once and go on to the 0x22 reply.
    m_backend.deliver(configurationReply(0x11));
    deliverWhileWaiting({configurationReply(0x22)});

    QByteArray image;
    QVERIFY2(session.readConfiguration(TimeoutMs, &image, &error), qPrintable(error));

    QCOMPARE(image, configurationReply(0x22));
    QCOMPARE(m_backend.sentMessages(),
             QList<QByteArray>{SysExMessages::request(SysExMessages::ConfigurationRequest)});
    QCOMPARE(log.lines(QtInfoMsg).size(), 1);
    QVERIFY(log.lines(QtInfoMsg).first().startsWith("ignored a configuration reply"));
}

void tst_ControllerSession::answersOfAnotherKindAreIgnored()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    deliverWhileWaiting({versionReply(1, 2, 3), serialMessage("X"), configurationReply(0x33)});

    QByteArray image;
    QVERIFY2(session.readConfiguration(TimeoutMs, &image, &error), qPrintable(error));
    QCOMPARE(image, configurationReply(0x33));
}

void tst_ControllerSession::silentControllerTimesOut()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    // A marker that shows a failed read leaves the caller's image alone.
    QByteArray image = "untouched";
    QVERIFY(!session.readConfiguration(100, &image, &error));
    QCOMPARE(error, QString("the controller did not send its configuration within 100 ms"));
    QCOMPARE(image, QByteArray("untouched"));
    // Asked once more, and no more than that.
    const QByteArray request = SysExMessages::request(SysExMessages::ConfigurationRequest);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(m_backend.sentMessages(), (QList<QByteArray>{request, request}));
}

// A request or its answer held up on the way (a JACK server that stops its cycles for
// seconds) is asked for once more; the answer to the second request is taken.
void tst_ControllerSession::unansweredRequestIsAskedOnceMore_data()
{
    QTest::addColumn<bool>("configuration");
    QTest::newRow("configuration") << true;
    QTest::newRow("identity") << false;
}

void tst_ControllerSession::unansweredRequestIsAskedOnceMore()
{
    QFETCH(bool, configuration);
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    int requests = 0;
    m_backend.setOnSend([&](const QByteArray&) {
        // The first request goes unanswered; only the second brings replies, and the identity row
        // expects both the version and the serial from it.
        if (++requests < 2)
            return;
        if (configuration) {
            m_backend.deliver(configurationReply(0x66));
        } else {
            m_backend.deliver(versionReply(4, 1, 0));
            m_backend.deliver(serialMessage("LATE"));
        }
    });

    QByteArray image;
    ControllerSession::Identity identity;
    const bool answered = configuration ? session.readConfiguration(200, &image, &error)
                                        : session.readIdentity(200, &identity, &error);
    // The hook refers to locals of this function, so it is removed before any check can return
    // early.
    m_backend.setOnSend(nullptr);

    QVERIFY2(answered, qPrintable(error));
    QCOMPARE(requests, 2);
    if (configuration) {
        QCOMPARE(image, configurationReply(0x66));
    } else {
        QCOMPARE(identity.versionText(), QString("4.1.0"));
        QCOMPARE(identity.serial, QString("LATE"));
    }
}

// A MIDI system that has not taken this program's clients yet lists nothing for a moment.
void tst_ControllerSession::controllerListedLateIsFound()
{
    m_backend.setInputPorts({});
    m_backend.setOutputPorts({});
    // The ports appear after about 300 ms while findControllers() is already looking, well within
    // its 3000 ms.
    std::thread plugIn([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_backend.setInputPorts({ControllerOut});
        m_backend.setOutputPorts({ControllerIn});
    });
    const QList<ControllerSession::Ports> found =
        ControllerSession::findControllers(m_backend, 3000);
    // Joined before the checks: a failed QCOMPARE returns at once, and destroying a joinable
    // std::thread ends the program.
    plugIn.join();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().inputName, ControllerOut);

    // An output port alone is not a controller; given 200 ms, the search ends with an empty list.
    m_backend.setInputPorts({});
    QVERIFY(ControllerSession::findControllers(m_backend, 200).isEmpty());
}

void tst_ControllerSession::damagedConfigurationReplyIsRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");

    const QByteArray unfinished = QByteArray::fromHex("f002000000206f") + QByteArray(300, 0x11);
    // The second message's F0 lands at offset 307, after 7 header and 300 filler bytes. Cutting to
    // 1008 and ending with F7 makes the length and the end byte right, so only the check for
    // status bytes can refuse it.
    QByteArray joinedStart = (unfinished + configurationReply(0x44)).left(1008);
    joinedStart[1007] = char(0xF7);
    QTest::newRow("cut short") << configurationReply(0x44).left(100) + char(0xF7)
                               << "the controller's configuration reply holds 101 bytes, not "
                                  "1008";
    QTest::newRow("a status byte inside")
        << joinedStart
        << "the controller's configuration reply holds the status byte f0 at offset 307";
    QTest::newRow("no end byte") << configurationReply(0x44).left(1007) + char(0x44)
                                 << "the controller's configuration reply does not end with F7 "
                                    "at offset 1007";
    // Longer than any controller message: the input drops it, and no answer came.
    QTest::newRow("an unfinished message joined before it")
        << unfinished + configurationReply(0x44)
        << "the controller did not send its configuration within 300 ms";
}

// A read-back after `send` and a saved `get` alike: a damaged reply is no configuration.
void tst_ControllerSession::damagedConfigurationReplyIsRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    ControllerSession session(m_backend);
    QString reported;
    QVERIFY(session.open(onlyController(), &reported));
    deliverWhileWaiting({reply});
    QByteArray image = "untouched";
    QVERIFY(!session.readConfiguration(300, &image, &reported));
    QCOMPARE(reported, error);
    QCOMPARE(image, QByteArray("untouched"));
}

void tst_ControllerSession::identityIsVersionAndSerial()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    // The configuration reply is skipped, and the serial is taken without a request of its own, as
    // the single sent message shows.
    deliverWhileWaiting({configurationReply(0x55), versionReply(2, 5, 9), serialMessage("KQ-9")});

    ControllerSession::Identity identity;
    QVERIFY2(session.readIdentity(TimeoutMs, &identity, &error), qPrintable(error));
    QCOMPARE(identity.versionText(), QString("2.5.9"));
    QCOMPARE(identity.serial, QString("KQ-9"));
    QCOMPARE(m_backend.sentMessages(),
             QList<QByteArray>{SysExMessages::request(SysExMessages::VersionRequest)});
}

void tst_ControllerSession::identityWithoutSerial()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    deliverWhileWaiting({versionReply(3, 0, 1)});
    ControllerSession::Identity identity;
    // A missing serial is no failure: the read still succeeds and leaves the serial empty.
    QVERIFY(session.readIdentity(200, &identity, &error));
    QCOMPARE(identity.versionText(), QString("3.0.1"));
    QVERIFY(identity.serial.isEmpty());
}

void tst_ControllerSession::writeIsTheStampedImage()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    // The frame bytes are 0x05 as well, so the session does not ask the caller for a framed image.
    const QByteArray image(1008, 0x05);
    QVERIFY(session.writeConfiguration(image, &error));
    QCOMPARE(m_backend.sentMessages(), QList<QByteArray>{SysExMessages::configurationWrite(image)});

    m_backend.setSendFails(true);
    QVERIFY(!session.writeConfiguration(image, &error));
    m_backend.setSendFails(false);
}

void tst_ControllerSession::imageWithAStatusByteIsNotWritten()
{
    ControllerSession session(m_backend);
    QString error;
    QVERIFY(session.open(onlyController(), &error));
    QByteArray image(1008, 0x05);
    // F7 ends a system exclusive message, so in the middle it would cut the configuration short.
    // The write is refused before anything is sent.
    image[500] = char(0xF7);
    QVERIFY(!session.writeConfiguration(image, &error));
    QVERIFY2(error.contains("status byte f7 at offset 500"), qPrintable(error));
    QVERIFY(m_backend.sentMessages().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ControllerSession)
#include "tst_ControllerSession.moc"
