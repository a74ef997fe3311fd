#pragma once

#include <QByteArray>
#include <QString>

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
/// A configuration reply as received, checked: the image it carries, or why it is refused.
struct ConfigurationReply
{
    /// The whole reply, 1008 bytes, when it was taken; empty when it was refused.
    QByteArray image;
    /// Why it was refused ("holds 1315 bytes, not 1008"); empty when it was taken.
    QString refusal;
    bool isValid() const { return refusal.isEmpty(); }
};
/// Checks a message that came as the answer to a configuration request. It is taken only when
/// it is exactly 1008 bytes, F0 02 first, F7 at offset 1007 and no byte from 80 to FF in
/// between: a reply glued to an unfinished message before it, cut short, too long or damaged
/// on its way is refused as a whole, since no part of it can be trusted.
ConfigurationReply configurationReply(const QByteArray& message);

/// The offset of the first byte from 80 to FF between the start byte and the end byte of
/// `message` (positions 1 to size - 2), or -1 when there is none.
int firstStatusByteInBody(const QByteArray& message);

} // namespace SysExMessages
