// The editor's side of the controller's replies: requests and messages in any order, each
// message carried through the receive queue (whose ring position the input also chooses, so
// messages wrap anywhere) and handed to DeviceExchange::parseMidiData. A configuration or
// version reply changes nothing unless this editor asked for it; a configuration reply that
// is cut short never replaces the image; the serial number shown never holds more than a
// serial number does; and nothing the editor writes afterwards has a status byte inside.

#include "FuzzSupport.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/FakeMidiBackend.h"
#include "midi/SysExQueue.h"
#include "model/DataManagement.h"

#include <memory>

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

// A reply the controller sends, cut after `length` bytes, with one byte changed: most inputs
// then reach the checks of a reply rather than stop at its first byte.
QByteArray cutReply(Fuzz::Input& input)
{
    const quint8 kind = input.byte() % 3;
    QByteArray reply;
    if (kind == 0) {
        reply = QByteArray(SysExMessages::kImageSize, '\x11');
        reply.replace(0, 7, QByteArray::fromHex("f002000000206f"));
    } else if (kind == 1) {
        reply = QByteArray::fromHex("f004000000010203");
    } else {
        reply = QByteArray::fromHex("f006000000206f") + "KQ70-000001" + '\0';
    }
    reply += char(0xF7);
    const int length = int(quint16(input.byte() << 8 | input.byte()) % (reply.size() + 8));
    reply = reply.left(length);
    const int changed = input.byte();
    if (changed < reply.size())
        reply[changed] = char(input.byte());
    return reply;
}

QByteArray rawMessage(Fuzz::Input& input)
{
    const int length = int(quint16(input.byte() << 8 | input.byte()) % 2048);
    return input.bytes(size_t(length));
}

struct Expected
{
    int configurationRequests = 0;
    int versionRequests = 0;
};

void checkReply(DeviceExchange& exchange, DataManagement& model, Expected& expected,
                const QByteArray& message, qint64 arrivedAt)
{
    const QByteArray imageBefore = model.imageData();
    const QVariantList versionBefore = model.getVerInfo();
    QStringList serials;
    const auto connection = QObject::connect(&exchange, &DeviceExchange::s_snNum,
                                             [&serials](const QString& text) { serials << text; });
    exchange.parseMidiData(message, arrivedAt);
    QObject::disconnect(connection);

    const int command = message.size() >= 2 ? message.at(1) : -1;
    const bool configurationTaken =
        command == SysExMessages::ConfigurationRequest && expected.configurationRequests > 0;
    if (configurationTaken)
        --expected.configurationRequests;
    if (configurationTaken && message.size() >= SysExMessages::kImageSize) {
        Fuzz::check(model.imageData() == message.left(SysExMessages::kImageSize - 1) + '\0',
                    "an asked-for whole configuration reply becomes the image");
    } else {
        Fuzz::check(model.imageData() == imageBefore,
                    "an unasked, short or other reply leaves the image untouched");
    }
    const bool versionTaken =
        command == SysExMessages::VersionRequest && expected.versionRequests > 0;
    if (versionTaken)
        --expected.versionRequests;
    else
        Fuzz::check(model.getVerInfo() == versionBefore,
                    "an unasked or other reply leaves the version untouched");
    Fuzz::check(serials.size() <= (command == SysExMessages::SerialNumberReply ? 1 : 0),
                "only a serial-number reply names a serial number, once");
    for (const QString& serial : serials)
        Fuzz::check(serial.size() <= 13 && !serial.contains(QChar(0)),
                    "a serial number holds at most 13 characters up to its zero byte");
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
    backend->clearSentMessages();

    static DataManagement* const model = new DataManagement;
    static DeviceExchange* const exchange =
        new DeviceExchange(*backend, model, std::make_unique<SilentWarning>());
    Fuzz::Input input(data, size);
    // Gone and back: no request of an earlier input is pending, and the arrival asks for the
    // configuration.
    exchange->onDevArrivalOrRemove(DeviceExchange::controllerName(), false);
    exchange->onDevArrivalOrRemove(DeviceExchange::controllerName(), true);
    Expected expected;
    expected.configurationRequests = 1;

    // Moves the ring on, so the messages below wrap at a place the input chooses.
    const QByteArray filler(int(input.byte()) * 64 + input.byte(), '\x01');
    queue->push(reinterpret_cast<const unsigned char*>(filler.constData()), size_t(filler.size()));
    QByteArray popped;
    queue->pop(&popped);

    while (!input.atEnd()) {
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
            QByteArray received;
            std::int64_t arrivedAt = 0;
            Fuzz::check(queue->pop(&received, &arrivedAt) && received == message,
                        "the receive queue hands out each message as it came");
            checkReply(*exchange, *model, expected, received, arrivedAt);
        }
        }
    }
    for (const QByteArray& sent : backend->sentMessages())
        Fuzz::check(Fuzz::bodyIsSevenBit(sent), "nothing goes out with a status byte inside");
    return 0;
}
