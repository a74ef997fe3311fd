// quintrel-cli's reply reader: configuration and identity reads, and configuration writes, each
// with messages the controller (or another program's conversation) sent before the request and
// messages that come back while the session waits, of any kind, cut short or changed, in any
// order. A read waits either not at all (0 or 1 ms) or until its answer: after the chosen
// messages the controller's own answer always follows, so no wait ends at its time-out and an
// input takes microseconds. A configuration read succeeds only with a valid configuration reply
// (SysExMessages::configurationReply) that came after its request, the first configuration
// reply to reach it, and returns exactly it;
// the firmware version and the serial number come only from the first version reply after the
// request and the first serial-number reply after that; the serial number is 7-bit text of at
// most 13 characters; nothing written has a status byte inside.

#include "FuzzSupport.h"
#include "midi/ControllerSession.h"
#include "midi/MidiInPort.h"
#include "midi/SysExMessages.h"
#include "support/FakeMidiBackend.h"

#include <algorithm>
#include <vector>

namespace {

enum Operation
{
    ReadConfiguration,
    ReadIdentity,
    WriteConfiguration,
    OperationCount
};

// Operations an input takes at most; the rest of it is not read.
const int kMaxOperations = 3;
// Messages before a request and while it waits, each at most.
const int kMaxMessages = 3;
// A read that waits at all waits this long at most; its answer always comes before.
const int kWaitingTimeoutMs = 100;

// Two bytes of the input, the first the high one.
int wordOf(Fuzz::Input& input)
{
    const int high = input.byte();
    return high << 8 | input.byte();
}

// The controller's answers, made once and handed out as shared copies.
const QByteArray& wholeConfigurationReply()
{
    static const QByteArray reply = QByteArray::fromHex("f002000000206f") +
                                    QByteArray(SysExMessages::kImageSize - 8, '\x11') + char(0xF7);
    return reply;
}

const QByteArray& versionReply()
{
    static const QByteArray reply = QByteArray::fromHex("f004000000010203f7");
    return reply;
}

const QByteArray& serialReply()
{
    static const QByteArray reply =
        QByteArray::fromHex("f006000000206f") + "KQ70-000001" + '\0' + char(0xF7);
    return reply;
}

const QByteArray& otherReply()
{
    static const QByteArray reply = QByteArray::fromHex("f000000000206ff7");
    return reply;
}

// A system-exclusive message as a MIDI driver hands it on: F0, then bytes of 00 to 7F, then
// usually F7. The input chooses its kind, its length (cut short, with or without an end byte,
// or made longer) and up to three changed bytes.
QByteArray message(Fuzz::Input& input)
{
    const quint8 kind = input.byte();
    QByteArray whole;
    switch (kind % 4) {
    case 0:
        whole = wholeConfigurationReply();
        break;
    case 1:
        whole = versionReply();
        break;
    case 2:
        whole = serialReply();
        break;
    default:
        whole = otherReply();
        whole[1] = char((kind >> 2) & 0x7F);
        break;
    }
    const int length = wordOf(input) % (whole.size() + 8);
    QByteArray chosen = whole.left(length);
    if (length > whole.size())
        chosen.insert(whole.size() - 1, QByteArray(length - whole.size(), '\x11'));
    const quint8 changesAndEnd = input.byte();
    if (changesAndEnd & 0x80 && length > 0 && length < whole.size())
        chosen.append(char(0xF7));
    for (int changes = changesAndEnd % 4; changes > 0 && chosen.size() > 1; --changes) {
        const int at = 1 + wordOf(input) % (chosen.size() - 1);
        chosen[at] = char(input.byte() & 0x7F);
    }
    return chosen;
}

std::vector<QByteArray> messages(Fuzz::Input& input)
{
    std::vector<QByteArray> chosen(input.byte() % (kMaxMessages + 1));
    for (QByteArray& each : chosen)
        each = message(input);
    return chosen;
}

char commandOf(const QByteArray& message)
{
    return message.size() > 1 ? message.at(1) : '\0';
}

// The first of `messages` from `from` on that carries `command` and reaches the session (the
// MIDI input drops a message longer than the controller sends); messages.size() when none.
size_t firstOfCommand(const std::vector<QByteArray>& messages, char command, size_t from = 0)
{
    for (size_t i = from; i < messages.size(); ++i) {
        if (commandOf(messages[i]) == command &&
            size_t(messages[i].size()) <= MidiInPort::kLongestMessage)
            return i;
    }
    return messages.size();
}

// The bytes of a reply before its end byte.
QByteArray bodyOf(const QByteArray& message)
{
    return message.endsWith(char(0xF7)) ? message.chopped(1) : message;
}

void checkConfiguration(bool read, const QByteArray& image, const std::vector<QByteArray>& after,
                        bool waited)
{
    const size_t answer = firstOfCommand(after, SysExMessages::ConfigurationRequest);
    const bool whole = waited && answer < after.size() &&
                       SysExMessages::parseConfigurationReply(after[answer]).isValid();
    Fuzz::check(read == whole, "a configuration read succeeds exactly when the first "
                               "configuration reply after its request is a valid one");
    if (read)
        Fuzz::check(image == after[answer], "a configuration read returns that reply");
}

void checkVersionNumber(int number, const QByteArray& body, int at)
{
    Fuzz::check(number == (at < body.size() ? quint8(body.at(at)) : 0),
                "each version number is its byte of the version reply, or 0 past its end");
}

void checkSerial(const QString& serial, const QByteArray& reply)
{
    Fuzz::check(serial.size() <= 13, "a serial number holds at most 13 characters");
    const QByteArray body = bodyOf(reply);
    for (int i = 0; i < serial.size(); ++i) {
        Fuzz::check(serial.at(i).unicode() < 0x80 && serial.at(i).unicode() != 0,
                    "a serial number is 7-bit text without a zero");
        Fuzz::check(7 + i < body.size() && serial.at(i).unicode() == quint8(body.at(7 + i)),
                    "a serial number is the serial-number reply's text");
    }
    const int next = 7 + serial.size();
    Fuzz::check(serial.size() == 13 || next >= body.size() || body.at(next) == '\0',
                "a serial number ends at its zero byte, the reply's end or 13 characters");
}

void checkIdentity(bool read, const ControllerSession::Identity& identity,
                   const std::vector<QByteArray>& after, bool waited)
{
    const size_t version = firstOfCommand(after, SysExMessages::VersionRequest);
    Fuzz::check(read == (waited && version < after.size()),
                "an identity read succeeds exactly when a version reply came after its request");
    if (!read)
        return;
    const QByteArray body = bodyOf(after[version]);
    checkVersionNumber(identity.major, body, 5);
    checkVersionNumber(identity.minor, body, 6);
    checkVersionNumber(identity.patch, body, 7);
    const size_t serial = firstOfCommand(after, SysExMessages::SerialNumberReply, version + 1);
    if (serial < after.size())
        checkSerial(identity.serial, after[serial]);
    else
        Fuzz::check(identity.serial.isEmpty(), "no serial number without a serial-number reply");
}

FakeMidiBackend& backend()
{
    static FakeMidiBackend* const made = [] {
        auto* fake = new FakeMidiBackend;
        fake->setInputPorts({ControllerSession::controllerName() + ":out"});
        fake->setOutputPorts({ControllerSession::controllerName() + ":in"});
        return fake;
    }();
    return *made;
}

// The messages the controller sends back while the next request is being written.
std::vector<QByteArray>& answersOnSend()
{
    static std::vector<QByteArray> answers;
    return answers;
}

ControllerSession& session()
{
    static ControllerSession* const made = [] {
        backend().setOnSend([](const QByteArray&) {
            std::vector<QByteArray> answers;
            answers.swap(answersOnSend());
            for (const QByteArray& answer : answers)
                backend().deliver(answer);
        });
        auto* opened = new ControllerSession(backend());
        const auto controllers = ControllerSession::findControllers(backend());
        Fuzz::check(controllers.size() == 1 && opened->open(controllers.first(), nullptr),
                    "the fake controller's ports open");
        return opened;
    }();
    return *made;
}

void runOperation(Fuzz::Input& input, QByteArray* lastImage)
{
    const quint8 chosen = input.byte();
    // 0 or 1 ms (no wait: a millisecond has begun to pass before the wait starts) or a wait.
    const int timeoutChoice = chosen / OperationCount % 3;
    const int timeoutMs = timeoutChoice == 2 ? kWaitingTimeoutMs : timeoutChoice;
    const bool waits = timeoutMs == kWaitingTimeoutMs;
    for (const QByteArray& early : messages(input))
        backend().deliver(early);
    std::vector<QByteArray> after = messages(input);
    switch (chosen % OperationCount) {
    case ReadConfiguration: {
        if (waits)
            after.push_back(wholeConfigurationReply());
        answersOnSend() = after;
        QByteArray image;
        const bool read = session().readConfiguration(timeoutMs, &image, nullptr);
        checkConfiguration(read, image, after, waits);
        if (read)
            *lastImage = image;
        break;
    }
    case ReadIdentity: {
        if (waits) {
            after.push_back(versionReply());
            after.push_back(serialReply());
        }
        answersOnSend() = after;
        ControllerSession::Identity identity;
        const bool read = session().readIdentity(timeoutMs, &identity, nullptr);
        checkIdentity(read, identity, after, waits);
        break;
    }
    default:
        answersOnSend() = after;
        session().writeConfiguration(*lastImage, nullptr);
        break;
    }
    // What no wait took is taken now, unasked, so that the next operation starts without it.
    answersOnSend().clear();
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    session();
    Fuzz::Input input(data, size);
    // A write before any read writes the controller's own image.
    QByteArray lastImage = wholeConfigurationReply();
    for (int operation = 0; operation < kMaxOperations && !input.atEnd(); ++operation)
        runOperation(input, &lastImage);
    const QList<QByteArray> sent = backend().sentMessages();
    for (int i = 0; i < sent.size(); ++i) {
        // A write of an unchanged image, or a request of one kind, was checked already.
        if (std::find(sent.cbegin(), sent.cbegin() + i, sent.at(i)) == sent.cbegin() + i)
            Fuzz::check(Fuzz::bodyIsSevenBit(sent.at(i)),
                        "nothing goes out with a status byte inside");
    }
    backend().clearSentMessages();
    return 0;
}
