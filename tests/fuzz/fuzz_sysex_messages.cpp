// The codec of the controller's messages on any bytes: a configuration reply is taken exactly
// when it is whole (1008 bytes, F7 last, no status byte between), and then as it came; a
// version reply gives the bytes after its header or 0, never its end byte; a serial number is
// never longer than 13 bytes and never holds a zero byte. What the codec builds it reads back
// unchanged: the first input byte chooses whether the rest is a message as received or the
// content of one the codec builds.

#include "FuzzSupport.h"
#include "midi/SysExMessages.h"

using namespace SysExMessages;

namespace {

bool isWholeReply(const QByteArray& message)
{
    return message.size() == kImageSize && quint8(message.back()) == 0xF7 &&
           Fuzz::bodyIsSevenBit(message);
}

void readReceived(const QByteArray& message)
{
    const ConfigurationReply reply = parseConfigurationReply(message);
    Fuzz::check(reply.isValid() == isWholeReply(message), "a reply is taken exactly when whole");
    Fuzz::check(reply.isValid() ? reply.image == message : reply.image.isEmpty(),
                "a taken reply is the image as it came, a refused one gives none");

    const Version version = parseVersionReply(message);
    const int body = message.endsWith(char(0xF7)) ? message.size() - 1 : message.size();
    const quint8 numbers[] = {version.major, version.minor, version.patch};
    for (int i = 0; i < 3; ++i) {
        const int offset = kVersionOffset + i;
        Fuzz::check(numbers[i] == (offset < body ? quint8(message.at(offset)) : 0),
                    "a version number is its byte before the end byte, else 0");
    }

    const std::optional<QString> serial = parseSerialNumber(message);
    Fuzz::check(serial.has_value() == (body > kSerialOffset), "a serial number when one fits");
    if (serial) {
        Fuzz::check(serial->size() <= kSerialMaxBytes, "a serial number is at most 13 bytes");
        Fuzz::check(!serial->contains(QChar(0)), "a serial number ends at its zero byte");
    }
}

void readBuilt(Fuzz::Input& input)
{
    const QByteArray content = input.bytes(input.remaining());
    QByteArray image = content.leftJustified(kImageSize, '\0', true);
    for (char& byte : image)
        byte = char(byte & 0x7F);
    const QByteArray reply = configurationReply(image);
    const ConfigurationReply parsed = parseConfigurationReply(reply);
    Fuzz::check(parsed.isValid() && parsed.image == reply, "a built reply is read whole");

    const Version version{quint8(image.at(0) & 0x7F), quint8(image.at(1) & 0x7F),
                          quint8(image.at(2) & 0x7F)};
    const Version read = parseVersionReply(versionReply(version));
    Fuzz::check(read.major == version.major && read.minor == version.minor &&
                    read.patch == version.patch,
                "a built version reply reads back");

    QByteArray serial = content.left(kSerialMaxBytes);
    for (char& byte : serial)
        byte = char((byte & 0x7F) == 0 ? 'x' : byte & 0x7F);
    Fuzz::check(parseSerialNumber(serialNumberMessage(serial)) == QString::fromLatin1(serial),
                "a built serial number reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::Input input(data, size);
    if (input.byte() % 2 == 0)
        readReceived(input.bytes(input.remaining()));
    else
        readBuilt(input);
    return 0;
}
