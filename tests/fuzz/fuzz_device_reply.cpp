// The editor's side of the controller's replies: requests and messages in any order, each
// message carried through the receive queue (whose ring position the input also chooses, so
// messages wrap anywhere) and handed to DeviceExchange::parseMidiData. A configuration or
// version reply changes nothing unless this editor asked for it; a configuration reply that
// is not exactly one valid image (cut short, too long, with a status byte inside) never
// replaces the image; the serial number shown never holds more than a
// serial number does; and nothing the editor writes afterwards has a status byte inside.

#include "FuzzSupport.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/SysExQueue.h"
#include "model/DataManagement.h"
#include "support/FakeMidiBackend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class SilentWarning : public DeviceWarning
{
public:
    void showDeviceOccupied() override {}
};

enum Step
{
    AskConfiguration,
    AskVersion,
    RawMessage,
    CutReply,
    WriteConfiguration,
    StepCount
};

// Steps an input takes at most; the rest of it is not read. Any order of requests and replies
// that matters fits, and without a bound the fuzzer grew inputs to hundreds of repeated
// requests (each repetition count is new coverage to it) that ran ten times slower.
const int kMaxSteps = 32;

// Two bytes of the input, the first the high one.
int wordOf(Fuzz::Input& input)
{
    const int high = input.byte();
    return high << 8 | input.byte();
}

// The three replies the controller sends, made once: every input cuts and changes copies.
const QByteArray& wholeReply(quint8 kind)
{
    static const QByteArray replies[] = {
        QByteArray::fromHex("f002000000206f") + QByteArray(SysExMessages::kImageSize - 7, '\x11') +
            char(0xF7),
        QByteArray::fromHex("f004000000010203f7"),
        QByteArray::fromHex("f006000000206f") + "KQ70-000001" + '\0' + char(0xF7),
    };
    return replies[kind % 3];
}

// A reply the controller sends, cut after `length` bytes, with one byte changed: most inputs
// then reach the checks of a reply rather than stop at its first byte.
QByteArray cutReply(Fuzz::Input& input)
{
    const QByteArray& whole = wholeReply(input.byte());
    const int length = wordOf(input) % (whole.size() + 8);
    QByteArray reply = whole.left(length);
    const int changed = input.byte();
    if (changed < reply.size())
        reply[changed] = char(input.byte());
    return reply;
}

QByteArray rawMessage(Fuzz::Input& input)
{
    const int length = wordOf(input) % 2048;
    return input.bytes(size_t(length));
}

struct Expected
{
    int configurationRequests = 0;
    int versionRequests = 0;
    // The version as the last taken reply (or the input's start) left it.
    QVariantList version;
};

// The image holds the reply's first 1007 bytes and a zero where the reply's end byte was.
bool becameImage(const QByteArray& image, const QByteArray& reply)
{
    const int kept = SysExMessages::kImageSize - 1;
    return image.size() == SysExMessages::kImageSize && reply.size() >= kept &&
           std::memcmp(image.constData(), reply.constData(), size_t(kept)) == 0 &&
           image.at(kept) == '\0';
}

void checkReply(DeviceExchange& exchange, DataManagement& model, Expected& expected,
                const QByteArray& message, qint64 arrivedAt)
{
    const QByteArray imageBefore = model.imageData();
    // Connected once: a connection per message would cost more than the message.
    static QStringList serials;
    static const auto connection = QObject::connect(&exchange, &DeviceExchange::s_snNum,
                                                    [](const QString& text) { serials << text; });
    (void)connection;
    serials.clear();
    exchange.parseMidiData(message, arrivedAt);

    const int command = message.size() >= 2 ? message.at(1) : -1;
    const bool configurationTaken =
        command == SysExMessages::ConfigurationRequest && expected.configurationRequests > 0;
    if (configurationTaken)
        --expected.configurationRequests;
    if (configurationTaken && SysExMessages::parseConfigurationReply(message).isValid()) {
        Fuzz::check(becameImage(model.imageData(), message),
                    "an asked-for valid configuration reply becomes the image");
    } else {
        Fuzz::check(model.imageData() == imageBefore,
                    "an unasked, damaged or other reply leaves the image untouched");
    }
    const bool versionTaken =
        command == SysExMessages::VersionRequest && expected.versionRequests > 0;
    if (versionTaken) {
        --expected.versionRequests;
        expected.version = model.getVerInfo();
    } else {
        Fuzz::check(model.getVerInfo() == expected.version,
                    "an unasked or other reply leaves the version untouched");
    }
    Fuzz::check(serials.size() <= (command == SysExMessages::SerialNumberReply ? 1 : 0),
                "only a serial-number reply names a serial number, once");
    for (const QString& serial : qAsConst(serials))
        Fuzz::check(serial.size() <= 13 && !serial.contains(QChar(0)),
                    "a serial number holds at most 13 characters up to its zero byte");
    serials.clear();
}

// Requests of one kind, and writes of an unchanged image, are the same message again: each
// message is checked once.
void checkSentMessages(const QList<QByteArray>& sent)
{
    std::vector<const QByteArray*> checked;
    for (const QByteArray& message : sent) {
        const auto same = [&message](const QByteArray* earlier) {
            return *earlier == message;
        };
        if (std::any_of(checked.cbegin(), checked.cend(), same))
            continue;
        Fuzz::check(Fuzz::bodyIsSevenBit(message), "nothing goes out with a status byte inside");
        checked.push_back(&message);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    static FakeMidiBackend* const backend = [] {
        auto* made = new FakeMidiBackend;
        made->setInputPorts({DeviceExchange::controllerName() + ":out"});
        made->setOutputPorts({DeviceExchange::controllerName() + ":in"});
        return made;
    }();
    static auto* const queue = new SysExQueue;

    static DataManagement* const model = new DataManagement;
    static DeviceExchange* const exchange =
        new DeviceExchange(*backend, model, std::make_unique<SilentWarning>());
    Fuzz::Input input(data, size);
    // The arrival asks for the configuration; the controller leaves at the end, so no request
    // of this input is pending in the next.
    exchange->onDevArrivalOrRemove(DeviceExchange::controllerName(), true);
    Expected expected;
    expected.configurationRequests = 1;
    expected.version = model->getVerInfo();

    // Moves the ring on, so the messages below wrap at a place the input chooses.
    static const std::vector<unsigned char> filler(255 * 64 + 255, 0x01);
    const int high = input.byte();
    queue->push(filler.data(), size_t(high * 64 + input.byte()));
    queue->discardAll();

    for (int step = 0; step < kMaxSteps && !input.atEnd(); ++step) {
        switch (input.byte() % StepCount) {
        case AskConfiguration:
            exchange->getData();
            ++expected.configurationRequests;
            break;
        case AskVersion:
            exchange->getVerData();
            ++expected.versionRequests;
            break;
        case WriteConfiguration:
            exchange->sendData();
            break;
        default: {
            const QByteArray message = input.byte() & 1 ? cutReply(input) : rawMessage(input);
            const auto* bytes = reinterpret_cast<const unsigned char*>(message.constData());
            if (!queue->push(bytes, size_t(message.size()), PendingRequests::now()))
                break;
            // Kept from message to message, so that its buffer is reused.
            static QByteArray received;
            std::int64_t arrivedAt = 0;
            Fuzz::check(queue->pop(&received, &arrivedAt) && received == message,
                        "the receive queue hands out each message as it came");
            checkReply(*exchange, *model, expected, received, arrivedAt);
        }
        }
    }
    checkSentMessages(backend->sentMessages());
    // Whatever this input made is freed before it ends, so that the fuzzer's leak check has
    // nothing to look into.
    backend->clearSentMessages();
    exchange->onDevArrivalOrRemove(DeviceExchange::controllerName(), false);
    return 0;
}
