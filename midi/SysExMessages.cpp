/*
 * Builds and checks the system-exclusive messages exchanged with a controller, working on byte
 * arrays alone and keeping no state between calls. Builders lay out a zeroed or copied buffer,
 * then stamp the fixed bytes over it, so stamping comes after sizing. Parsers test lengths before
 * they read at an offset, and report bad input through a refusal text, an empty optional or zeros
 * rather than by throwing.
 */
#include "midi/SysExMessages.h"

#include <cstring>

namespace SysExMessages {

namespace {

// Needs at least 8 bytes, or the end byte would land on the signature. Bytes 2 and 3 are left as
// they are, so a configuration write keeps the image's own values there.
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

// Unlike stampFrame() this zeroes bytes 2 and 3 and writes no end byte, which the caller has to
// add.
void stampHeader(QByteArray& message, Command command)
{
    char* bytes = message.data();
    bytes[0] = char(0xF0);
    bytes[1] = command;
    bytes[2] = 0x00;
    bytes[3] = 0x00;
    bytes[4] = 0x00;
    bytes[5] = 0x20;
    bytes[6] = 0x6F;
}

// How many bytes of a message come before its end byte.
int bodySize(const QByteArray& message)
{
    return message.endsWith(char(0xF7)) ? message.size() - 1 : message.size();
}

QString textUpToZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

constexpr int kBlockBytes = 64;

// True when one of the kBlockBytes bytes at `bytes` is 80 to FF: their top bits, eight bytes
// at a time.
bool blockHoldsStatusByte(const char* bytes)
{
    quint64 topBits = 0;
    for (int i = 0; i < kBlockBytes; i += 8) {
        quint64 eight = 0;
        // Copied rather than cast, as the scan starts at offset 1 and the address need not be
        // aligned. Byte order does not matter, since only a nonzero result counts.
        std::memcpy(&eight, bytes + i, sizeof eight);
        topBits |= eight & 0x8080808080808080ULL;
    }
    return topBits != 0;
}

} // namespace

char commandOf(const QByteArray& message)
{
    return message.size() > 1 ? message.at(1) : '\0';
}

bool hasSignature(const QByteArray& message)
{
    return message.size() >= kRequestSize && quint8(message.at(0)) == 0xF0 &&
           message.at(4) == 0x00 && message.at(5) == 0x20 && message.at(6) == 0x6F &&
           quint8(message.back()) == 0xF7;
}

QByteArray configurationReply(const QByteArray& image)
{
    QByteArray reply = image.leftJustified(kImageSize, '\0', true);
    stampHeader(reply, ConfigurationRequest);
    reply[kImageSize - 1] = char(0xF7);
    return reply;
}

QByteArray versionReply(Version version)
{
    // Major and minor sit at offsets 5 and 6, where other messages carry the signature, so
    // hasSignature() does not recognise this reply in general.
    const char bytes[] = {
        char(0xF0),          VersionRequest,      0x00,      0x00, 0x00, char(version.major),
        char(version.minor), char(version.patch), char(0xF7)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray serialNumberMessage(const QByteArray& serial)
{
    QByteArray message(kSerialOffset, '\0');
    stampHeader(message, SerialNumberReply);
    message += serial;
    // A serial of full length goes without a terminating zero; the parser stops at kSerialMaxBytes
    // instead.
    if (serial.size() < kSerialMaxBytes)
        message += '\0';
    message += char(0xF7);
    return message;
}

ConfigurationReply parseConfigurationReply(const QByteArray& message)
{
    // The length is tested first because the later checks read fixed offsets. The image stays
    // empty whenever a refusal is set.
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

Version parseVersionReply(const QByteArray& message)
{
    // Numbers missing from a short message stay 0: with two bytes before the end byte, the patch
    // is 0.
    const int available = qBound(0, bodySize(message) - kVersionOffset, 3);
    quint8 numbers[3] = {0, 0, 0};
    for (int i = 0; i < available; ++i)
        numbers[i] = quint8(message.at(kVersionOffset + i));
    return {numbers[0], numbers[1], numbers[2]};
}

std::optional<QString> parseSerialNumber(const QByteArray& message)
{
    const int available = bodySize(message) - kSerialOffset;
    // No serial bytes gives nullopt, whereas a leading zero byte gives an empty string.
    if (available <= 0)
        return std::nullopt;
    return textUpToZero(message.mid(kSerialOffset, qMin(available, kSerialMaxBytes)));
}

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

int firstStatusByteInBody(const QByteArray& message)
{
    const char* bytes = message.constData();
    // The last byte is left out as the end byte. For 200 bytes, blocks start at 1, 65 and 129,
    // then offsets 193 to 198 are checked singly. An empty message skips both loops and gives -1.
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
