/*
 * Drives the exchange with the controller through a fake MIDI backend and checks the bytes
 * written, the image and version data changed, and the hints, warnings and log lines that result.
 * Each test gets a fresh DataManagement and DeviceExchange over a shared backend, announces the
 * controller with onDevArrivalOrRemove(), starts operations and hands replies to parseMidiData()
 * with an arrival time. An arrival itself sends a configuration request that stays pending, so
 * tests that need a clean start answer it first. Configuration and version replies are matched
 * with pending requests by kind, order and time, while serial numbers are accepted unasked.
 */
#include "app/AppSettings.h"
#include "midi/DetectionDevice.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/PendingRequests.h"
#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"
#include "support/Bytes.h"
#include "support/FakeMidiBackend.h"
#include "support/MessageCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {

const QString kController = QStringLiteral("Kalvor Quintrel M70");
// Offsets 0 to 6 hold the header, 7 to 1006 the 1000 settings and 1007 the end byte F7 in a
// message. The image kept in DataManagement has the same layout, with a zero in its last place.
const int kImageSize = 1008;
// Byte 1 is the command: 02 here, 04 for the version and 03 for update mode. A configuration reply
// carries the same 02 as its request, followed by the settings.
const QByteArray kConfigurationRequest = bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F, 0xF7});

// A configuration reply as the controller sends it: header, settings 7 to 1006, end byte.
QByteArray deviceReply(int length, int byte2 = 0, int byte3 = 0)
{
    QByteArray reply(length, '\0');
    // The modulo keeps each setting below 128, as data bytes inside a SysEx message must be.
    // Offset 7 gets 49 and offset 8 gets 56, so neighbours differ and a shifted copy would be
    // noticed.
    for (int i = 7; i < length; ++i)
        reply[i] = char((i * 7) % 128);
    const QByteArray header = bytes({0xF0, 0x02, byte2, byte3, 0x00, 0x20, 0x6F});
    // Both sides are cut to the length asked for, so that the replacement never makes a very short
    // reply grow. The end byte is written afterwards and always lands on the last position:
    // deviceReply(101) has its F7 at offset 100.
    reply.replace(0, qMin(length, header.size()), header.left(length));
    reply[length - 1] = char(0xF7);
    return reply;
}

// The states reported, with repeats of the same state in a row counted once.
QList<bool> stateChanges(const QSignalSpy& spy)
{
    QList<bool> states;
    for (const QList<QVariant>& arguments : spy) {
        const bool state = arguments.at(0).toBool();
        // The states false, true, true become false, true. A test can then check the course of the
        // connection without depending on how often the same state was announced.
        if (states.isEmpty() || states.last() != state)
            states << state;
    }
    return states;
}

// The text starts at offset 7, directly after the header. It is taken as a QByteArray so that it
// can contain a zero byte.
QByteArray serialMessage(const QByteArray& text)
{
    return bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F}) + text + bytes({0xF7});
}

// Major, minor and patch-like numbers sit at offsets 5, 6 and 7, so this reply reads as 1, 2, 3.
const QByteArray kVersionReply = bytes({0xF0, 0x04, 0, 0, 0, 1, 2, 3, 0xF7});
// Nanoseconds in a millisecond. Arrival times and the expiry of requests are counted in
// nanoseconds, while the tests think in milliseconds.
const qint64 kMs = 1000 * 1000;

// A message as if it came off the driver now.
qint64 arrivedNow()
{
    // The same clock that stamps the requests. Called after a request was written, it gives a time
    // that is not before the request, which is what makes the reply acceptable.
    return PendingRequests::now();
}

// Counts the calls instead of showing anything. The exchange takes ownership of the warning
// through a unique_ptr, so the count is kept in an int of the test, which stays readable and must
// outlive the exchange.
class CountingWarning : public DeviceWarning
{
public:
    explicit CountingWarning(int* shown) : m_shown(shown) {}
    void showDeviceOccupied() override { ++*m_shown; }

private:
    int* m_shown;
};

} // namespace

/// The exchange with the controller over a fake MIDI system: the bytes of every message it
/// writes, what each reply changes, and how it follows the controller coming and going.
class tst_DeviceExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configurationReply_data();
    void configurationReply();
    void versionReply_data();
    void versionReply();
    void serialNumberReply_data();
    void serialNumberReply();
    void ignoredMessages_data();
    void ignoredMessages();
    void receivedMessagesReachTheParserQueued();
    void repliesTakenOnlyWhenAsked_data();
    void repliesTakenOnlyWhenAsked();
    void eachRequestTakesOneReply();
    void replyBackBeforeTheWriteReturnsIsTaken();
    void removalForgetsPendingRequests();
    void removalFailsTheRead();

    void requests_data();
    void requests();
    void configurationWriteAfterDeviceReply_data();
    void configurationWriteAfterDeviceReply();
    void configurationWriteAfterPresetLoad();
    void statusByteInsideTheWriteIsNotSent_data();
    void statusByteInsideTheWriteIsNotSent();
    void exchangesWithoutControllerFail();
    void occupiedPortsWarnAndFail();
    void verifiedWriteComparesTheReadBackWithoutLoadingIt();
    void readAskedBeforeAWriteTakesTheFirstReply();
    void secondWriteSupersedesTheFirstReadBack();
    void anotherProgramsAnswerTakenForTheReadBackIsReadAgain();
    void damagedReadBackIsNoValidAnswer_data();
    void damagedReadBackIsNoValidAnswer();
    void getHintWaitsForTheReply_data();
    void getHintWaitsForTheReply();
    void aboutRequestsLoadNothing();
    void versionReplyIsPublished();

    void arrival();
    void arrivalWithTwoControllersListed();
    void arrivalWithoutControllerChangesNothing();
    void removalOfTheController();
    void anotherDeviceComingAndGoingChangesNothing_data();
    void anotherDeviceComingAndGoingChangesNothing();
    void quickReplugReconnects();
    void indexesKeepTheirValue();

private:
    void plugController();
    void plugControllerAnswered();
    std::unique_ptr<DetectionDevice> watchPorts();

    QTemporaryDir m_settingsDir;
    FakeMidiBackend m_backend;
    // Created in init() and deleted in cleanup(), so no pending request, open port or loaded image
    // passes from one row to the next.
    DataManagement* m_data = nullptr;
    DeviceExchange* m_exchange = nullptr;
    int m_warnings = 0;
};

void tst_DeviceExchange::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_settingsDir.isValid());
    AppSettings::setFilePath(m_settingsDir.filePath("settings.ini"));
}

// The controller is listed second in both directions, which is why the tests expect index 1 for
// its input and its output. The data object is made and filled with defaults before the exchange
// that is given a pointer to it.
void tst_DeviceExchange::init()
{
    m_backend.setInputPorts({"system:midi_capture_1", kController + ":out"});
    m_backend.setOutputPorts({"system:midi_playback_1", kController + ":in"});
    m_backend.setOpenFails(false);
    m_backend.setSendFails(false);
    m_backend.setAnswerOnSend(QByteArray());
    m_data = new DataManagement();
    m_data->initDefaultData();
    m_warnings = 0;
    m_exchange =
        new DeviceExchange(m_backend, m_data, std::make_unique<CountingWarning>(&m_warnings));
}

// The exchange goes first because it was handed m_data and must not outlive it. The backend
// survives between tests, so its record of sent messages is emptied here.
void tst_DeviceExchange::cleanup()
{
    delete m_exchange;
    delete m_data;
    m_backend.clearSentMessages();
}

// The arrival sends a configuration request; the record of it is cleared, but the request stays
// pending. A test that calls this helper and then passes in a configuration reply is therefore
// answering the arrival. A failing QVERIFY leaves only this helper, and the calling test goes on.
void tst_DeviceExchange::plugController()
{
    m_exchange->onDevArrivalOrRemove(kController, true);
    QVERIFY(m_exchange->isConnected());
    m_backend.clearSentMessages();
}

// Plugged in, and the configuration request of the arrival answered: nothing is pending.
void tst_DeviceExchange::plugControllerAnswered()
{
    plugController();
    // Besides using up the request, this loads an image of known, non-default settings with bytes
    // 2 and 3 zero. Tests that pass a reply with other values there can tell the new image from
    // this one.
    m_exchange->parseMidiData(deviceReply(kImageSize), arrivedNow());
}

// The presence monitor over the same fake MIDI system, feeding the exchange as MainWindow
// does; it polls only when the test calls checkPorts().
std::unique_ptr<DetectionDevice> tst_DeviceExchange::watchPorts()
{
    // The monitor takes the ports listed now as its starting state, so a test has to set up the
    // controller before calling this and change the ports afterwards.
    auto detection =
        std::make_unique<DetectionDevice>(m_backend, AppSettings().detectionSettings());
    detection->stopWatching();
    connect(detection.get(), &DetectionDevice::s_devTypeAndState, m_exchange,
            &DeviceExchange::onDevArrivalOrRemove);
    return detection;
}

void tst_DeviceExchange::configurationReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("taken");

    QTest::addColumn<QString>("refusal");

    QTest::newRow("whole reply") << deviceReply(kImageSize, 0x11, 0x22) << true << "";
    QTest::newRow("longer than the image")
        << deviceReply(1500) << false << "holds 1500 bytes, not 1008";
    QTest::newRow("start and command only")
        << bytes({0xF0, 0x02}) << false << "holds 2 bytes, not 1008";
    QTest::newRow("cut short") << deviceReply(101) << false << "holds 101 bytes, not 1008";
    QTest::newRow("one byte missing")
        << deviceReply(kImageSize - 1) << false << "holds 1007 bytes, not 1008";
    // As RtMidi joins an unfinished message to the reply after it.
    const QByteArray unfinished = bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F}) + QByteArray(300, 0x11);
    // The joined message has 7 + 300 + 1008 = 1315 bytes. It starts and ends like a proper reply,
    // so the length is what gives it away.
    QTest::newRow("an unfinished message joined before it")
        << unfinished + deviceReply(kImageSize) << false << "holds 1315 bytes, not 1008";
    // The length, start and end are right in this row; the single byte F0 among the settings must
    // be enough to refuse the whole reply. The message names its value and offset.
    QTest::newRow("a status byte inside") << deviceReply(kImageSize).replace(307, 1, "\xF0")
                                          << false << "holds the status byte f0 at offset 307";
    QTest::newRow("no end byte") << deviceReply(kImageSize).replace(1007, 1, "\x11") << false
                                 << "does not end with F7 at offset 1007";
}

void tst_DeviceExchange::configurationReply()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, taken);
    QFETCH(QString, refusal);
    plugControllerAnswered();
    // Exactly one request is pending now, so a refusal in this test comes from the content of the
    // reply and not from its being unasked.
    m_exchange->getData();
    const QByteArray imageBefore = m_data->imageData();
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    MessageCapture capture;

    m_exchange->parseMidiData(message, arrivedNow());

    // The reply's first 1007 bytes; the image's last byte zero.
    QByteArray expected = message.left(kImageSize - 1);
    expected.append('\0');
    QCOMPARE(m_data->imageData(), taken ? expected : imageBefore);
    // A refused reply must leave the image as it was and announce no update, rather than loading
    // the part that could be read.
    QCOMPARE(updates.count(), taken ? 1 : 0);
    QCOMPARE(hints.count(), 1);
    // The first value tells the direction, true for a write and false for a read; the second tells
    // whether it succeeded. A refused reply ends the read at once with a failure instead of
    // leaving the user waiting for the expiry.
    QCOMPARE(hints.at(0), (QList<QVariant>{false, taken}));
    const QStringList warnings =
        taken ? QStringList() : QStringList{"configuration reply refused: it " + refusal};
    QCOMPARE(capture.lines(QtWarningMsg), warnings);
}

// Numbers are read from offsets 5 to 7, and those the message does not hold become 0. In the
// "major only" row the F7 stands at offset 6 and must not be taken for a minor version of 247.
void tst_DeviceExchange::versionReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QVariantList>("version");

    QTest::newRow("whole reply") << bytes({0xF0, 0x04, 0, 0, 0, 1, 2, 3, 0xF7})
                                 << QVariantList{1, 2, 3};
    QTest::newRow("without end byte")
        << bytes({0xF0, 0x04, 0, 0, 0, 4, 5, 6}) << QVariantList{4, 5, 6};
    QTest::newRow("major only") << bytes({0xF0, 0x04, 0, 0, 0, 7, 0xF7}) << QVariantList{7, 0, 0};
    QTest::newRow("no numbers") << bytes({0xF0, 0x04, 0xF7}) << QVariantList{0, 0, 0};
}

void tst_DeviceExchange::versionReply()
{
    QFETCH(QByteArray, message);
    QFETCH(QVariantList, version);
    plugController();
    m_exchange->getVerData();
    // Overwrites the version with 9, 9, 9, so that an expected 0, 0, 0 proves that the reply was
    // read and is not just a value left from before.
    m_data->setVerInfo("\x09\x09\x09", 3);
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);

    m_exchange->parseMidiData(message, arrivedNow());

    QCOMPARE(m_data->getVerInfo(), version);
    // A version reply touches no settings, so it must not make the listeners reload the
    // configuration.
    QCOMPARE(updates.count(), 0);
}

// The text ends at the first zero byte, at the end byte F7 or after thirteen bytes, whichever
// comes first.
void tst_DeviceExchange::serialNumberReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("serials");

    // The length is passed explicitly because a plain C string would stop at the zero and the
    // bytes behind it would never reach the parser.
    QTest::newRow("four letters and a zero byte")
        << serialMessage(QByteArray("KQ70\0XYZ", 8)) << QStringList{"KQ70"};
    QTest::newRow("thirteen bytes without zero")
        << serialMessage("KQ70-00000123") << QStringList{"KQ70-00000123"};
    QTest::newRow("longer than thirteen bytes")
        << serialMessage("KQ70-000001234567") << QStringList{"KQ70-00000123"};
    QTest::newRow("short without zero: the end byte is no text")
        << serialMessage("AB") << QStringList{"AB"};
    // The literal is split before the 7 because a hexadecimal escape takes as many hex digits as
    // follow: "\xB07" would be read as one escape and not as the byte B0 and a digit.
    QTest::newRow("utf-8") << serialMessage("N\xC2\xB0"
                                            "7")
                           << QStringList{QString::fromUtf8("N\xC2\xB0"
                                                            "7")};
    // Without any text there is no serial number, and the signal must stay away altogether rather
    // than carry an empty string.
    QTest::newRow("ends before the text") << serialMessage("") << QStringList{};
    QTest::newRow("command only") << bytes({0xF0, 0x06}) << QStringList{};
}

void tst_DeviceExchange::serialNumberReply()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, serials);
    QSignalSpy spy(m_exchange, &DeviceExchange::s_snNum);
    const QByteArray imageBefore = m_data->imageData();

    // Taken unasked: the controller sends its serial number whenever it likes.
    m_exchange->parseMidiData(message, arrivedNow());

    QStringList emitted;
    for (const QList<QVariant>& arguments : qAsConst(spy))
        emitted << arguments.at(0).toString();
    QCOMPARE(emitted, serials);
    QCOMPARE(m_data->imageData(), imageBefore);
}

// The last two rows are well-formed messages of full length with just the command byte changed, so
// the command alone must cause them to be dropped. The short ones check that the parser does not
// read a command byte that is not there.
void tst_DeviceExchange::ignoredMessages_data()
{
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << bytes({0xF0});
    QTest::newRow("unknown command") << deviceReply(kImageSize).replace(1, 1, "\x7A");
    QTest::newRow("own configuration write") << deviceReply(kImageSize).replace(1, 1, "\x01");
}

void tst_DeviceExchange::ignoredMessages()
{
    QFETCH(QByteArray, message);
    m_data->setVerInfo("\x01\x02\x03", 3);
    const QByteArray imageBefore = m_data->imageData();
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    QSignalSpy serials(m_exchange, &DeviceExchange::s_snNum);
    MessageCapture capture;

    m_exchange->parseMidiData(message, arrivedNow());

    QCOMPARE(m_data->imageData(), imageBefore);
    QCOMPARE(m_data->getVerInfo(), (QVariantList{1, 2, 3}));
    QCOMPARE(updates.count(), 0);
    QCOMPARE(serials.count(), 0);
    // Compares the complete log: the parser's own trace line appears even for an empty message,
    // and no notice about an ignored or refused reply may join it.
    QCOMPARE(capture.lines(), QStringList{"parseMidiData===="});
}

void tst_DeviceExchange::receivedMessagesReachTheParserQueued()
{
    // The request sent by the arrival is left pending on purpose: the reply delivered below
    // answers it.
    plugController();
    QThread* parsedOn = nullptr;
    connect(m_data, &DataManagement::s_updateDate, this,
            [&parsedOn] { parsedOn = QThread::currentThread(); });
    const QByteArray reply = deviceReply(kImageSize);
    QByteArray reusedBuffer;

    // As the MIDI driver does: deliver on its own thread, then reuse the buffer.
    std::thread driver([this, &reply, &reusedBuffer] {
        m_backend.deliver(reply);
        // The buffer is overwritten right after the delivery, before the message has been parsed.
        // A queued message that merely pointed into the buffer would then contain 0x55 throughout,
        // and the final comparison would fail.
        reusedBuffer = m_backend.reuseDriverBuffer('\x55');
    });
    driver.join();
    QCOMPARE(reusedBuffer, QByteArray(kImageSize, '\x55'));
    // The driver thread has finished, but this thread has not run its event loop yet, so nothing
    // can have been parsed here. QTRY_VERIFY below runs the loop and lets the queued message
    // through.
    QVERIFY(!parsedOn);

    QTRY_VERIFY(parsedOn);
    QCOMPARE(parsedOn, QThread::currentThread());
    QCOMPARE(m_data->imageData().left(kImageSize - 1), reply.left(kImageSize - 1));
}

// A reply is taken if a request of the same kind is pending, was written before the reply arrived
// and has not expired. The rows break one of these conditions at a time. The limit lies between
// 1900 and 2500 ms, so both sides of it are covered without testing the exact moment.
void tst_DeviceExchange::repliesTakenOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QByteArray>("reply");
    // When the reply came off the driver, in milliseconds after the request was written
    // (negative: before).
    QTest::addColumn<int>("arrivedAfterMs");
    QTest::addColumn<bool>("taken");

    const QByteArray configuration = deviceReply(kImageSize, 0x11, 0x22);
    QTest::newRow("configuration, nothing asked") << "" << configuration << 1 << false;
    QTest::newRow("configuration after getData") << "getData" << configuration << 1 << true;
    QTest::newRow("configuration after the arrival") << "arrival" << configuration << 1 << true;
    QTest::newRow("configuration after a version request")
        << "getVerData" << configuration << 1 << false;
    QTest::newRow("configuration that came before the request")
        << "getData" << configuration << -1 << false;
    QTest::newRow("configuration just before the request expires")
        << "getData" << configuration << 1900 << true;
    QTest::newRow("configuration after the request expired")
        << "getData" << configuration << 2500 << false;
    QTest::newRow("version, nothing asked") << "" << kVersionReply << 1 << false;
    QTest::newRow("version after getVerData") << "getVerData" << kVersionReply << 1 << true;
    QTest::newRow("version after getData") << "getData" << kVersionReply << 1 << false;
    QTest::newRow("version that came before the request")
        << "getVerData" << kVersionReply << -1 << false;
    QTest::newRow("version after the request expired")
        << "getVerData" << kVersionReply << 2500 << false;
}

// Another program beside the editor (quintrel-cli) hears the same answers; only the answer to
// one of the editor's own requests may replace what the user edited.
void tst_DeviceExchange::repliesTakenOnlyWhenAsked()
{
    QFETCH(QString, asked);
    QFETCH(QByteArray, reply);
    QFETCH(int, arrivedAfterMs);
    QFETCH(bool, taken);
    const bool isConfiguration = reply.at(1) == 0x02;
    // Taken before the controller is even announced, so a time one millisecond earlier lies before
    // each request this test causes.
    const qint64 beforeRequest = PendingRequests::now();
    // For "arrival" the request of the arrival itself is the one under test and stays open. In the
    // other rows it is answered first, or it would accept the configuration reply that the row
    // expects to be ignored.
    if (asked == "arrival")
        m_exchange->onDevArrivalOrRemove(kController, true);
    else
        plugControllerAnswered();
    if (asked == "getData")
        m_exchange->getData();
    else if (asked == "getVerData")
        m_exchange->getVerData();
    const qint64 afterRequest = PendingRequests::now();
    // A marker that differs from the 1, 2, 3 of the reply, so an ignored version reply can be told
    // from one that was taken.
    m_data->setVerInfo("\x09\x09\x09", 3);
    const QByteArray imageBefore = m_data->imageData();
    // Stamped against the side of the write that makes the row's claim hold.
    const qint64 arrivedAt = arrivedAfterMs < 0 ? beforeRequest + arrivedAfterMs * kMs
                                                : afterRequest + arrivedAfterMs * kMs;
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    MessageCapture capture;

    // Age is judged by the time passed in, not by the clock at the moment of parsing. A reply can
    // therefore be 2500 ms late without the test having to wait.
    m_exchange->parseMidiData(reply, arrivedAt);

    QByteArray loaded = reply.left(kImageSize - 1);
    loaded.append('\0');
    QCOMPARE(m_data->imageData(), taken && isConfiguration ? loaded : imageBefore);
    QCOMPARE(updates.count(), taken && isConfiguration ? 1 : 0);
    QCOMPARE(m_data->getVerInfo(),
             taken && !isConfiguration ? (QVariantList{1, 2, 3}) : (QVariantList{9, 9, 9}));
    // An unasked reply is ordinary when another program talks to the controller, so it is logged
    // as information and not as a warning like a damaged one.
    const QString ignored = isConfiguration
                                ? "configuration reply ignored: not asked for by this editor"
                                : "version reply ignored: not asked for by this editor";
    QCOMPARE(capture.lines(QtInfoMsg), taken ? QStringList() : QStringList{ignored});
}

// Two requests allow two replies. The third finds nothing pending and is dropped, which shows in
// bytes 2 and 3: they hold 33 44 from the second reply and not 55 66 from the third.
void tst_DeviceExchange::eachRequestTakesOneReply()
{
    plugControllerAnswered();
    m_exchange->getData();
    m_exchange->getData();
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);

    m_exchange->parseMidiData(deviceReply(kImageSize, 0x11, 0x22), arrivedNow());
    m_exchange->parseMidiData(deviceReply(kImageSize, 0x33, 0x44), arrivedNow());
    m_exchange->parseMidiData(deviceReply(kImageSize, 0x55, 0x66), arrivedNow());

    QCOMPARE(updates.count(), 2);
    QCOMPARE(m_data->imageData().mid(2, 2), bytes({0x33, 0x44}));
}

// The backend answers while the request is still being sent. A request timed only after the send
// returned would look younger than its own answer, and the answer would be refused as having come
// too early.
void tst_DeviceExchange::replyBackBeforeTheWriteReturnsIsTaken()
{
    plugControllerAnswered();
    const QByteArray reply = deviceReply(kImageSize, 0x11, 0x22);
    m_backend.setAnswerOnSend(reply);
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);

    m_exchange->getData();

    // Messages from the backend are queued, so the reply is parsed once the event loop runs, after
    // getData() has returned.
    QTRY_COMPARE(updates.count(), 1);
    QCOMPARE(m_data->imageData().left(kImageSize - 1), reply.left(kImageSize - 1));
}

// Two requests are open when the controller goes: the configuration request of the arrival and the
// version request. The replies are dated one millisecond after the asking, well within their time,
// so the removal is the reason they must be ignored.
void tst_DeviceExchange::removalForgetsPendingRequests()
{
    plugController();
    m_exchange->getVerData();
    const qint64 askedAt = arrivedNow();
    m_exchange->onDevArrivalOrRemove(kController, false);
    m_data->setVerInfo("\x09\x09\x09", 3);
    const QByteArray imageBefore = m_data->imageData();

    m_exchange->parseMidiData(deviceReply(kImageSize), askedAt + kMs);
    m_exchange->parseMidiData(kVersionReply, askedAt + kMs);

    QCOMPARE(m_data->imageData(), imageBefore);
    QCOMPARE(m_data->getVerInfo(), (QVariantList{9, 9, 9}));
}

// A read that can no longer be answered fails at once and not when its time is up. The pause
// afterwards runs past the expiry to make sure that the same read is not reported as failed a
// second time.
void tst_DeviceExchange::removalFailsTheRead()
{
    plugControllerAnswered();
    m_exchange->getData();
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);

    m_exchange->onDevArrivalOrRemove(kController, false);

    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{false, false}));
    // Nothing more when the request would have expired.
    QTest::qWait(int(PendingRequests::kExpiryNs / kMs) + 300);
    QCOMPARE(hints.count(), 1);
}

// The requests differ in the command byte alone. None of them gives a hint when it is written,
// hence the zeros: the configuration read reports later, and the other operations are not reported
// through this signal here.
void tst_DeviceExchange::requests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("hints");

    // Its hint waits for the reply.
    QTest::newRow("configuration request")
        << "getData" << bytes({0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7}) << 0;
    QTest::newRow("configuration request of Help › About")
        << "probeConfiguration" << bytes({0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7}) << 0;
    QTest::newRow("version request")
        << "getVerData" << bytes({0xF0, 0x04, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7}) << 0;
    QTest::newRow("update-mode request")
        << "requestUpdateMode" << bytes({0xF0, 0x03, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7}) << 0;
}

void tst_DeviceExchange::requests()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, written);
    QFETCH(int, hints);
    // Clears the record after the arrival's own configuration request, so exactly the message of
    // the operation under test is expected.
    plugController();
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    if (operation == "getData")
        m_exchange->getData();
    else if (operation == "probeConfiguration")
        m_exchange->probeConfiguration();
    else if (operation == "getVerData")
        m_exchange->getVerData();
    else
        QVERIFY(m_exchange->requestUpdateMode());

    QCOMPARE(m_backend.sentMessages(), QList<QByteArray>{written});
    QCOMPARE(hintSpy.count(), hints);
}

// A write takes bytes 2 and 3 from the image and sets the rest of the header itself. In the second
// row the image starts with 99 7F 33 44 7E 7D 7C, of which only 33 44 may show up in the message.
void tst_DeviceExchange::configurationWriteAfterDeviceReply_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("bytes 2 and 3 are the image's")
        << deviceReply(kImageSize, 0x11, 0x22) << bytes({0xF0, 0x01, 0x11, 0x22, 0x00, 0x20, 0x6F});
    // Start, command and signature are stamped whatever the image holds there.
    QTest::newRow("every stamped header byte differs in the image")
        << deviceReply(kImageSize, 0x33, 0x44)
               .replace(0, 7, bytes({0x99, 0x7F, 0x33, 0x44, 0x7E, 0x7D, 0x7C}))
        << bytes({0xF0, 0x01, 0x33, 0x44, 0x00, 0x20, 0x6F});
}

void tst_DeviceExchange::configurationWriteAfterDeviceReply()
{
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, header);
    plugController();
    // Loads the image directly into the data, without a reply passing through the parser. This
    // allows a header that a real reply could not have.
    m_data->loadDeviceData(image.constData(), image.size());
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    m_exchange->sendData();

    QCOMPARE(m_backend.sentMessages().size(), 1);
    const QByteArray write = m_backend.sentMessages().at(0);
    QCOMPARE(write.size(), kImageSize);
    QCOMPARE(write.left(7), header);
    QCOMPARE(write.mid(7, 1000), image.mid(7, 1000));
    // The image ends in a zero, so the end byte has to be stamped on the outgoing copy.
    QCOMPARE(quint8(write.at(1007)), quint8(0xF7));
    QCOMPARE(hintSpy.count(), 1);
    // Verification is not switched on here, so the write is reported as done as soon as it is
    // sent, and no read-back request follows it.
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{true, true}));
}

// A preset record keeps its 1000 settings at offsets 10 to 1009, three places further on than the
// image does. Record byte 10, with the value 30, must therefore leave as message byte 7.
void tst_DeviceExchange::configurationWriteAfterPresetLoad()
{
    plugController();
    QByteArray record(1010, '\0');
    for (int i = 10; i < 1010; ++i)
        record[i] = char((i * 3) % 128);
    m_data->loadPresetData(record);

    m_exchange->sendData();

    QCOMPARE(m_backend.sentMessages().size(), 1);
    const QByteArray write = m_backend.sentMessages().at(0);
    QCOMPARE(write.size(), kImageSize);
    QCOMPARE(write.left(7), bytes({0xF0, 0x01, 0x00, 0x00, 0x00, 0x20, 0x6F}));
    QCOMPARE(write.mid(7, 1000), record.mid(10, 1000));
    QCOMPARE(quint8(write.at(1007)), quint8(0xF7));
}

// Data bytes in a SysEx message must stay below 80 hex; a higher one would break the message or
// end it early. The rows cover the two header bytes taken from the image, the first and last
// setting and several places between them.
void tst_DeviceExchange::statusByteInsideTheWriteIsNotSent_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");

    QTest::newRow("byte 2") << 2 << 0x80;
    QTest::newRow("byte 3") << 3 << 0xFF;
    QTest::newRow("first setting") << 7 << 0x80;
    QTest::newRow("byte 64") << 64 << 0x81;
    QTest::newRow("byte 65") << 65 << 0x80;
    QTest::newRow("byte 960") << 960 << 0x80;
    QTest::newRow("byte 961") << 961 << 0xFE;
    QTest::newRow("a setting in the middle") << 500 << 0xC3;
    QTest::newRow("an end byte before the end") << 1006 << 0xF7;
}

void tst_DeviceExchange::statusByteInsideTheWriteIsNotSent()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    plugController();
    QByteArray image = deviceReply(kImageSize);
    image[offset] = char(value);
    // A status byte further on is not the one reported.
    if (offset < 1006)
        image[1006] = char(0x90);
    m_data->loadDeviceData(image.constData(), image.size());
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);
    MessageCapture capture;

    m_exchange->sendData();

    QVERIFY(m_backend.sentMessages().isEmpty());
    QCOMPARE(hintSpy.count(), 1);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{true, false}));
    // The value is written as two lower-case hex digits and the offset in decimal, for example
    // "status byte 80 at offset 2".
    const QString expected = QString("configuration write not sent: status byte %1 at offset %2")
                                 .arg(value, 2, 16, QChar('0'))
                                 .arg(offset);
    QCOMPARE(capture.lines(QtWarningMsg), QStringList{expected});
}

// Without a controller nothing is written and no port is opened. The write and the read each fail
// with their own hint, while the version request has none, which makes two hints for three calls.
// The occupied warning stays away because there is no port that could be in use.
void tst_DeviceExchange::exchangesWithoutControllerFail()
{
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    m_exchange->sendData();
    m_exchange->getData();
    m_exchange->getVerData();

    QVERIFY(m_backend.sentMessages().isEmpty());
    QCOMPARE(hintSpy.count(), 2);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{true, false}));
    QCOMPARE(hintSpy.at(1), (QList<QVariant>{false, false}));
    QCOMPARE(m_warnings, 0);
    QCOMPARE(m_backend.openInputs(), 0);
}

// The controller is listed but its ports cannot be opened. It still counts as connected, since it
// is there, and each exchange tries the ports again: the arrival and the write each give one
// warning and one failed hint.
void tst_DeviceExchange::occupiedPortsWarnAndFail()
{
    m_backend.setOpenFails(true);
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);

    m_exchange->onDevArrivalOrRemove(kController, true);
    m_exchange->sendData();

    QCOMPARE(m_warnings, 2);
    QVERIFY(m_exchange->isConnected());
    QCOMPARE(stateSpy.count(), 1);
    QCOMPARE(hintSpy.count(), 2);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{false, false}));
    QCOMPARE(hintSpy.at(1), (QList<QVariant>{true, false}));

    // Once the other program lets go, the next exchange opens the ports.
    m_backend.setOpenFails(false);
    m_exchange->getData();
    // The failed read of the arrival was already reported and must not still be pending, so this
    // reply belongs to the new request and gives the third hint.
    m_exchange->parseMidiData(deviceReply(kImageSize), arrivedNow());
    QCOMPARE(hintSpy.count(), 3);
    QCOMPARE(hintSpy.at(2), (QList<QVariant>{false, true}));
    QCOMPARE(m_warnings, 2);
}

// An arrival finds the controller in both lists, opens the ports and asks for the configuration.
// The state change is announced at once, but the hint has to wait until the reply is in.
void tst_DeviceExchange::arrival()
{
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);
    MessageCapture capture;

    m_exchange->onDevArrivalOrRemove(kController, true);

    QVERIFY(m_exchange->isConnected());
    QCOMPARE(m_exchange->inDevIndex(), 1);
    QCOMPARE(m_exchange->outDevIndex(), 1);
    QVERIFY(m_exchange->isInputOpen());
    QVERIFY(m_exchange->isOutputOpen());
    QCOMPARE(m_backend.sentMessages(),
             QList<QByteArray>{bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F, 0xF7})});
    QCOMPARE(hintSpy.count(), 0);
    m_exchange->parseMidiData(deviceReply(kImageSize), arrivedNow());
    QCOMPARE(hintSpy.count(), 1);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{false, true}));
    QCOMPARE(stateSpy.count(), 1);
    QCOMPARE(stateSpy.at(0).at(0).toBool(), true);
    // The log text is compared exactly, including the quotation marks that qDebug() puts around a
    // QString.
    QCOMPARE(capture.lines().value(0),
             QString("++++++++++++++++++++++++  devtype = \"Kalvor Quintrel M70\" true"));
    QVERIFY(capture.lines().contains("m_inDevIndex: 1 m_outDevIndex: 1"));
}

// With two matching ports in each direction the state and the request go out twice, but the first
// match decides the indexes: 0 for the input and 1 for the output. The input is opened a single
// time, so the second pass uses the port that is already open.
void tst_DeviceExchange::arrivalWithTwoControllersListed()
{
    m_backend.setInputPorts({kController + ":out", "system:midi_capture_1", kController + ":out2"});
    m_backend.setOutputPorts({"system:midi_playback_1", kController + ":in", kController + ":in2"});
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);
    // The backend counts openings over its whole life, across tests, so only the difference from
    // here on means anything.
    const int opensBefore = m_backend.inputOpenCount();

    m_exchange->onDevArrivalOrRemove(kController, true);

    QCOMPARE(stateSpy.count(), 2);
    QCOMPARE(m_backend.sentMessages().size(), 2);
    QCOMPARE(m_exchange->inDevIndex(), 0);
    QCOMPARE(m_exchange->outDevIndex(), 1);
    QCOMPARE(m_backend.inputOpenCount() - opensBefore, 1);
}

// An arrival announced for a controller that the port lists do not show must be dropped without a
// trace: both indexes stay at -1, and no hint tells of a failed read.
void tst_DeviceExchange::arrivalWithoutControllerChangesNothing()
{
    m_backend.setInputPorts({"system:midi_capture_1"});
    m_backend.setOutputPorts({"system:midi_playback_1"});
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    m_exchange->onDevArrivalOrRemove(kController, true);

    QVERIFY(!m_exchange->isConnected());
    QCOMPARE(m_exchange->inDevIndex(), -1);
    QCOMPARE(m_exchange->outDevIndex(), -1);
    QCOMPARE(stateSpy.count(), 0);
    QCOMPARE(hintSpy.count(), 0);
    QVERIFY(m_backend.sentMessages().isEmpty());
}

// Checks the closing twice, through the exchange and through the backend's own count, so that a
// port the exchange merely forgot about would still be found open.
void tst_DeviceExchange::removalOfTheController()
{
    plugController();
    m_backend.setInputPorts({"system:midi_capture_1"});
    m_backend.setOutputPorts({"system:midi_playback_1"});
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);

    m_exchange->onDevArrivalOrRemove(kController, false);

    QVERIFY(!m_exchange->isConnected());
    QVERIFY(!m_exchange->isInputOpen());
    QVERIFY(!m_exchange->isOutputOpen());
    QCOMPARE(m_backend.openInputs(), 0);
    QCOMPARE(m_backend.openOutputs(), 0);
    QCOMPARE(stateSpy.count(), 1);
    QCOMPARE(stateSpy.at(0).at(0).toBool(), false);
}

void tst_DeviceExchange::anotherDeviceComingAndGoingChangesNothing_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");

    QTest::newRow("a program with input and output ports")
        << QStringList{"a2j:Midi Through [14] (capture): Midi Through Port-0"}
        << QStringList{"a2j:Midi Through [14] (playback): Midi Through Port-0"};
    QTest::newRow("a program with an output port only")
        << QStringList{} << QStringList{"Virtual Keyboard:in"};
    QTest::newRow("a name that begins like the controller's")
        << QStringList{kController + " II:out"} << QStringList{kController + " II:in"};
    QTest::newRow("the controller's name as a port name")
        << QStringList{"bridge:" + kController} << QStringList{};
}

// The monitor reports any device, so the exchange receives these signals as well and has to tell
// that they do not concern the controller. Reacting to them would reopen the ports or fetch the
// configuration again and overwrite the unsent edits.
void tst_DeviceExchange::anotherDeviceComingAndGoingChangesNothing()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    plugController();
    const std::unique_ptr<DetectionDevice> detection = watchPorts();
    const QByteArray edited = deviceReply(kImageSize, 0x11, 0x22);
    m_data->loadDeviceData(edited.constData(), edited.size());
    const QStringList controllerIn = m_backend.inputPortNames().values();
    const QStringList controllerOut = m_backend.outputPortNames().values();
    const int inputOpens = m_backend.inputOpenCount();
    const int outputOpens = m_backend.outputOpenCount();
    QSignalSpy reports(detection.get(), &DetectionDevice::s_devTypeAndState);
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    // The other device's input is put in front, which moves the controller from index 1 to index 2
    // in the rows that have such an input. The connection must survive a shift in the list.
    m_backend.setInputPorts(inputs + controllerIn);
    m_backend.setOutputPorts(controllerOut + outputs);
    detection->checkPorts();
    m_backend.setInputPorts(controllerIn);
    m_backend.setOutputPorts(controllerOut);
    detection->checkPorts();

    // One report for the coming and one for the going. Without this check the test would also pass
    // if the monitor had stayed silent and the exchange had never been put to the test.
    QCOMPARE(reports.count(), 2);
    QVERIFY(m_exchange->isConnected());
    QVERIFY(m_exchange->isInputOpen());
    QVERIFY(m_exchange->isOutputOpen());
    QCOMPARE(m_backend.inputOpenCount(), inputOpens);
    QCOMPARE(m_backend.outputOpenCount(), outputOpens);
    QVERIFY(m_backend.sentMessages().isEmpty());
    QCOMPARE(stateSpy.count(), 0);
    QCOMPARE(hintSpy.count(), 0);
    // Byte 1007 is left out because the image keeps a zero there while the loaded reply has F7.
    QCOMPARE(m_data->imageData().left(kImageSize - 1), edited.left(kImageSize - 1));

    // The controller's ports still carry the next exchange.
    m_exchange->sendData();
    QCOMPARE(hintSpy.count(), 1);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{true, true}));
}

// The port names are the same before and after, but the old connection belongs to ports that no
// longer exist. The exchange therefore has to go through a full removal and arrival to be able to
// talk to the controller again.
void tst_DeviceExchange::quickReplugReconnects()
{
    plugControllerAnswered();
    m_backend.clearSentMessages();
    const std::unique_ptr<DetectionDevice> detection = watchPorts();
    const int inputOpens = m_backend.inputOpenCount();
    const int outputOpens = m_backend.outputOpenCount();
    QSignalSpy stateSpy(m_exchange, &DeviceExchange::devStateChanged);
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    // Gone and back between two looks, under the same port names.
    m_backend.replugClient(kController);
    detection->checkPorts();

    QCOMPARE(stateChanges(stateSpy), (QList<bool>{false, true}));
    QVERIFY(m_exchange->isConnected());
    QVERIFY(m_exchange->isInputOpen());
    QVERIFY(m_exchange->isOutputOpen());
    // One new opening in each direction together with one open port at the end means that the old
    // port was closed and replaced, not kept beside the new one.
    QCOMPARE(m_backend.inputOpenCount(), inputOpens + 1);
    QCOMPARE(m_backend.outputOpenCount(), outputOpens + 1);
    QCOMPARE(m_backend.openInputs(), 1);
    QCOMPARE(m_backend.openOutputs(), 1);
    QCOMPARE(m_backend.sentMessages(), QList<QByteArray>{kConfigurationRequest});
    // The arrival has asked for the configuration, and its hint is still open until the reply
    // below is parsed.
    QCOMPARE(hintSpy.count(), 0);
    m_exchange->parseMidiData(deviceReply(kImageSize), arrivedNow());
    QCOMPARE(hintSpy.count(), 1);
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{false, true}));
}

void tst_DeviceExchange::indexesKeepTheirValue()
{
    plugController();
    m_exchange->onDevArrivalOrRemove(kController, false);
    // The controller comes back with its input listed first; its output port is not there
    // yet and another device now sits at the old output index.
    m_backend.setInputPorts({kController + ":out", "system:midi_capture_1"});
    m_backend.setOutputPorts({"system:midi_playback_1", "other:in"});
    QSignalSpy hintSpy(m_exchange, &DeviceExchange::showHint);

    m_exchange->onDevArrivalOrRemove(kController, true);

    QCOMPARE(m_exchange->inDevIndex(), 0);
    // This is the old value: with no output of the controller listed, the index is not reset to
    // -1. It now points at "other:in", and the checks below make sure that the exchange neither
    // opens that port nor writes to it.
    QCOMPARE(m_exchange->outDevIndex(), 1);
    QVERIFY(m_exchange->isInputOpen());
    QVERIFY(!m_exchange->isOutputOpen());
    QCOMPARE(m_warnings, 1);
    // The read of the arrival needs both directions. As the output is missing, it fails at once,
    // with one warning, and no request is left waiting.
    QCOMPARE(hintSpy.at(0), (QList<QVariant>{false, false}));
    QVERIFY(m_backend.sentMessages().isEmpty());
}

// The read-back after a write is a request of its own kind: compared with what was written,
// never loaded, and the hint waits for it.
void tst_DeviceExchange::verifiedWriteComparesTheReadBackWithoutLoadingIt()
{
    plugControllerAnswered();
    m_exchange->setVerifyWrites(true);
    m_data->setPadInfo(20, "padData", 60);
    const QByteArray image = m_data->imageData();
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy mismatches(m_exchange, &DeviceExchange::writeMismatch);
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);

    m_exchange->sendData();
    // The write is out, but with verification on its success is not known yet. The second message
    // is the read-back request.
    QCOMPARE(hints.count(), 0);
    QCOMPARE(m_backend.sentMessages().size(), 2);
    QCOMPARE(m_backend.sentMessages().last(), kConfigurationRequest);

    // Builds what the controller would answer: the image with command 02 and the end byte F7, and
    // one pad value different from the 60 that was sent.
    QByteArray held = image;
    held[1] = char(0x02);
    held[ConfigImageLayout::padRecord(20) + ConfigImageLayout::DataByte] = 62;
    held[kImageSize - 1] = char(0xF7);
    m_exchange->parseMidiData(held, arrivedNow());
    // Read once more before anything is reported.
    QCOMPARE(hints.count(), 0);
    QCOMPARE(m_backend.sentMessages().size(), 3);
    QCOMPARE(m_backend.sentMessages().last(), kConfigurationRequest);
    m_exchange->parseMidiData(held, arrivedNow());
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, false}));
    QCOMPARE(mismatches.count(), 1);
    // Pads are counted from 0 in the code and from 1 in the text, with sixteen to a bank: pad 20
    // is 16 + 4, so the fifth pad of bank B.
    QCOMPARE(mismatches.at(0).at(0).toStringList(),
             QStringList{"bank B / pad 5 / note: sent 60, controller holds 62"});
    QCOMPARE(updates.count(), 0);
    QCOMPARE(m_data->imageData(), image);

    // A read asked for afterwards is loaded as before.
    m_exchange->getData();
    // The same bytes that were merely compared above are loaded now, because this time they answer
    // a read. What happens to a reply depends on the request it is matched with.
    m_exchange->parseMidiData(held, arrivedNow());
    QCOMPARE(updates.count(), 1);
    QCOMPARE(m_data->getPadInfo(20).value("padData").toInt(), 62);
}

// Replies come in the order of the requests: with a read still pending when a verified write
// goes out, the first reply answers the read and the second is the write's read-back.
void tst_DeviceExchange::readAskedBeforeAWriteTakesTheFirstReply()
{
    plugControllerAnswered();
    m_exchange->setVerifyWrites(true);
    // Holds the state of the controller before the write, with 40 in the pad that the write sets
    // to 60. The two replies can be told apart by this value.
    QByteArray before = m_data->imageData();
    before[1] = char(0x02);
    before[ConfigImageLayout::padRecord(20) + ConfigImageLayout::DataByte] = 40;
    before[kImageSize - 1] = char(0xF7);
    m_exchange->getData();
    m_data->setPadInfo(20, "padData", 60);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy mismatches(m_exchange, &DeviceExchange::writeMismatch);
    m_exchange->sendData();

    // Copied before the first reply is parsed, since that reply loads the 40 over the 60 in the
    // image.
    QByteArray held = m_data->imageData();
    held[1] = char(0x02);
    held[kImageSize - 1] = char(0xF7);
    m_exchange->parseMidiData(before, arrivedNow());
    QCOMPARE(mismatches.count(), 0);
    QCOMPARE(m_data->getPadInfo(20).value("padData").toInt(), 40);
    m_exchange->parseMidiData(held, arrivedNow());
    // By now the image holds 40, while the controller answers with the 60 it was sent. That this
    // is no mismatch shows that the read-back is compared with the bytes of the write and not with
    // the current image.
    QCOMPARE(mismatches.count(), 0);
    QCOMPARE(hints.count(), 2);
    QCOMPARE(hints.at(0), (QList<QVariant>{false, true}));
    QCOMPARE(hints.at(1), (QList<QVariant>{true, true}));
}

// Two writes in a row before any read-back: the first read-back shows the first image and is
// not held against the second write.
void tst_DeviceExchange::secondWriteSupersedesTheFirstReadBack()
{
    plugControllerAnswered();
    m_exchange->setVerifyWrites(true);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy mismatches(m_exchange, &DeviceExchange::writeMismatch);
    m_data->setPadInfo(20, "padData", 60);
    // The state after each write is copied when that write is made, 60 in the first and 61 in the
    // second, to play the controller's two answers in order.
    QByteArray first = m_data->imageData();
    m_exchange->sendData();
    m_data->setPadInfo(20, "padData", 61);
    QByteArray second = m_data->imageData();
    m_exchange->sendData();

    for (QByteArray* reply : {&first, &second}) {
        (*reply)[1] = char(0x02);
        (*reply)[kImageSize - 1] = char(0xF7);
        m_exchange->parseMidiData(*reply, arrivedNow());
    }
    QCOMPARE(mismatches.count(), 0);
    // Two writes give one hint. The first read-back is passed over without a result, because
    // comparing its 60 with the 61 sent last would report a difference that does not exist.
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
}

// quintrel-cli sent 18 just before the editor sent 17, and the controller answers late: the
// CLI's read-back comes in after the editor's request was written, and is taken for the
// editor's. Read once more, the controller shows what the editor wrote.
void tst_DeviceExchange::anotherProgramsAnswerTakenForTheReadBackIsReadAgain()
{
    plugControllerAnswered();
    m_exchange->setVerifyWrites(true);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy mismatches(m_exchange, &DeviceExchange::writeMismatch);
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    m_data->setPadInfo(20, "padData", 17);
    QByteArray sent = m_data->imageData();
    sent[1] = char(0x02);
    sent[kImageSize - 1] = char(0xF7);
    QByteArray clisImage = sent;
    clisImage[ConfigImageLayout::padRecord(20) + ConfigImageLayout::DataByte] = 18;
    m_exchange->sendData();

    // The first answer shows 18 instead of 17 and leads to a second read instead of a report. The
    // next reply, which the controller really gave to the first request, is matched with that
    // second one and confirms the write.
    m_exchange->parseMidiData(clisImage, arrivedNow());
    m_exchange->parseMidiData(sent, arrivedNow());

    QCOMPARE(mismatches.count(), 0);
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
    // The answer to the second request is nobody's now, and loaded nowhere.
    MessageCapture capture;
    m_exchange->parseMidiData(sent, arrivedNow());
    QCOMPARE(capture.lines(QtInfoMsg),
             QStringList{"configuration reply ignored: not asked for by this editor"});
    // None of the three replies was the answer to a plain read, so the image was never replaced
    // and still holds the user's 17.
    QCOMPARE(updates.count(), 0);
    QCOMPARE(m_data->getPadInfo(20).value("padData").toInt(), 17);
}

// One reply is too short and the other too long, so both fail the length check before their
// settings could be compared.
void tst_DeviceExchange::damagedReadBackIsNoValidAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("cut short") << deviceReply(101);
    QTest::newRow("an unfinished message joined before it")
        << bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F}) + QByteArray(300, 0x11) +
               deviceReply(kImageSize);
}

// Compared, a damaged reply would list every setting it lacks as "controller holds 0".
void tst_DeviceExchange::damagedReadBackIsNoValidAnswer()
{
    QFETCH(QByteArray, reply);
    plugControllerAnswered();
    m_exchange->setVerifyWrites(true);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy mismatches(m_exchange, &DeviceExchange::writeMismatch);
    m_exchange->sendData();
    MessageCapture capture;

    m_exchange->parseMidiData(reply, arrivedNow());

    QCOMPARE(mismatches.count(), 0);
    QCOMPARE(hints.count(), 1);
    // The write counts as failed because it could not be confirmed, but no list of differences is
    // published, as nothing is known about what the controller holds.
    QCOMPARE(hints.at(0), (QList<QVariant>{true, false}));
    // The reason is taken from the parser itself, so this test checks that it is passed on into
    // the warning without fixing its wording a second time.
    const QString reason = SysExMessages::parseConfigurationReply(reply).refusal;
    QCOMPARE(
        capture.lines(QtWarningMsg),
        QStringList{"configuration write not verified: no valid answer, the read-back " + reason});
}

// Both ways of starting a read are covered, since each must stay silent at first and then report a
// failure when no reply comes.
void tst_DeviceExchange::getHintWaitsForTheReply_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("Get from hardware") << "getData";
    QTest::newRow("the controller's arrival") << "arrival";
}

void tst_DeviceExchange::getHintWaitsForTheReply()
{
    QFETCH(QString, start);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    if (start == "arrival") {
        m_exchange->onDevArrivalOrRemove(kController, true);
    } else {
        plugControllerAnswered();
        // Answering the arrival's request has already produced a hint and an update. They are
        // discarded so that the counts below refer to the read under test.
        hints.clear();
        updates.clear();
        m_exchange->getData();
    }
    QCOMPARE(hints.count(), 0);

    // No reply is ever passed in, so the hint has to come from the expiry of the request. The wait
    // runs the event loop and allows two seconds beyond that time.
    QVERIFY(hints.wait(int(PendingRequests::kExpiryNs / kMs) + 2000));
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0), (QList<QVariant>{false, false}));
    QCOMPARE(updates.count(), 0);
    // Once, for the one request.
    QTest::qWait(200);
    QCOMPARE(hints.count(), 1);
}

// Help › About asks for the configuration for what comes with it; the unsent edit of pad 14
// stays, and a Get from hardware asked after it still loads its own reply.
void tst_DeviceExchange::aboutRequestsLoadNothing()
{
    plugControllerAnswered();
    m_data->setPadInfo(13, "padData", 99);
    const QByteArray edited = m_data->imageData();
    QSignalSpy updates(m_data, &DataManagement::s_updateDate);
    QSignalSpy hints(m_exchange, &DeviceExchange::showHint);

    // Three configuration requests are now pending, and they are answered in the order in which
    // they were made: the first two replies go to the probes and the third to getData().
    m_exchange->probeConfiguration();
    m_exchange->probeConfiguration();
    m_exchange->getData();
    // Byte 2 marks the replies 11, 22 and 33, so the image shows afterwards which of them was
    // loaded.
    m_exchange->parseMidiData(deviceReply(kImageSize, 0x11), arrivedNow());
    m_exchange->parseMidiData(deviceReply(kImageSize, 0x22), arrivedNow());
    QCOMPARE(m_data->imageData(), edited);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(hints.count(), 0);

    m_exchange->parseMidiData(deviceReply(kImageSize, 0x33), arrivedNow());
    QCOMPARE(updates.count(), 1);
    QCOMPARE(m_data->imageData().at(2), char(0x33));
    // Only the read asked for by the user gives a hint; the two probes ended without one.
    QCOMPARE(hints.count(), 1);
}

// Help › About loads no configuration, so the version is told as soon as it is in.
void tst_DeviceExchange::versionReplyIsPublished()
{
    plugControllerAnswered();
    QSignalSpy versions(m_exchange, &DeviceExchange::versionTaken);
    // This first reply was not asked for, so it must be neither stored nor announced. The same
    // bytes are accepted after getVerData().
    m_exchange->parseMidiData(kVersionReply, arrivedNow());
    QCOMPARE(versions.count(), 0);
    m_exchange->getVerData();
    m_exchange->parseMidiData(kVersionReply, arrivedNow());
    QCOMPARE(versions.count(), 1);
    QCOMPARE(m_data->getVerInfo(), (QVariantList{1, 2, 3}));
}

// The event loop of the QCoreApplication set up here delivers the queued MIDI messages and runs
// the expiry of requests; no display is needed.
QTEST_GUILESS_MAIN(tst_DeviceExchange)
#include "tst_DeviceExchange.moc"
