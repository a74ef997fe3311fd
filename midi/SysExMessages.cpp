#include "midi/SysExMessages.h"

#include <cstring>

namespace SysExMessages {

namespace {

void stampFrame(QByteArray& message, Command command)
{
    // One detach for the whole frame rather than one check per byte written.
    char* bytes = message.data();
    bytes[0] = char(0xF0);
    bytes[1] = command;
    bytes[4] = 0x00;
    bytes[5] = 0x20;
    bytes[6] = 0x6F;
    bytes[message.size() - 1] = char(0xF7);
}

constexpr int kBlockBytes = 64;

// True when one of the kBlockBytes bytes at `bytes` is 80 to FF: their top bits, eight bytes
// at a time.
bool blockHoldsStatusByte(const char* bytes)
{
    quint64 topBits = 0;
    for (int i = 0; i < kBlockBytes; i += 8) {
        quint64 eight = 0;
        std::memcpy(&eight, bytes + i, sizeof eight);
        topBits |= eight & 0x8080808080808080ULL;
    }
    return topBits != 0;
}

} // namespace

QByteArray request(Command command)
{
    QByteArray message(8, '\0');
    stampFrame(message, command);
    return message;
}

QByteArray configurationWrite(const QByteArray& image)
{
    QByteArray message = image.left(kImageSize);
    message.append(QByteArray(kImageSize - message.size(), '\0'));
    stampFrame(message, ConfigurationWrite);
    return message;
}

ConfigurationReply configurationReply(const QByteArray& message)
{
    ConfigurationReply reply;
    if (message.size() != kImageSize) {
        reply.refusal =
            QStringLiteral("holds %1 bytes, not %2").arg(message.size()).arg(kImageSize);
        return reply;
    }
    if (quint8(message.at(0)) != 0xF0 || message.at(1) != ConfigurationRequest) {
        reply.refusal = QStringLiteral("does not begin F0 02");
        return reply;
    }
    if (quint8(message.at(kImageSize - 1)) != 0xF7) {
        reply.refusal = QStringLiteral("does not end with F7 at offset %1").arg(kImageSize - 1);
        return reply;
    }
    const int statusOffset = firstStatusByteInBody(message);
    if (statusOffset >= 0) {
        reply.refusal = QStringLiteral("holds the status byte %1 at offset %2")
                            .arg(quint8(message.at(statusOffset)), 2, 16, QLatin1Char('0'))
                            .arg(statusOffset);
        return reply;
    }
    reply.image = message;
    return reply;
}

int firstStatusByteInBody(const QByteArray& message)
{
    const char* bytes = message.constData();
    const int end = message.size() - 1;
    int offset = 1;
    // Whole blocks first, up to the first that holds a status byte: every write has its whole
    // image checked, in a few dozen steps rather than a thousand.
    while (offset + kBlockBytes <= end && !blockHoldsStatusByte(bytes + offset))
        offset += kBlockBytes;
    for (; offset < end; ++offset) {
        if (quint8(bytes[offset]) >= 0x80)
            return offset;
    }
    return -1;
}

} // namespace SysExMessages
