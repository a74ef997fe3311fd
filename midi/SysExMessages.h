#pragma once

#include <QByteArray>

/// The system-exclusive messages the editor sends to the controller. Every one starts F0,
/// carries the command in byte 1 and the signature 00 20 6F in bytes 4 to 6, and ends F7.
namespace SysExMessages {

enum Command : char
{
    ConfigurationWrite = 0x01,
    ConfigurationRequest = 0x02,
    UpdateModeRequest = 0x03,
    VersionRequest = 0x04,
    SerialNumberReply = 0x06,
};

/// Size of the configuration image and of the configuration write.
constexpr int kImageSize = 1008;

/// The 8-byte request F0 <command> 00 00 00 20 6F F7.
QByteArray request(Command command);
/// The configuration write: a copy of `image` (padded with zero bytes or cut to 1008 bytes)
/// with its start, command, signature and end bytes stamped; bytes 2 and 3 stay the image's.
QByteArray configurationWrite(const QByteArray& image);
/// The offset of the first byte from 80 to FF between the start byte and the end byte of
/// `message` (positions 1 to size - 2), or -1 when there is none.
int firstStatusByteInBody(const QByteArray& message);

} // namespace SysExMessages
