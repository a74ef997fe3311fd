#pragma once

#include "model/ConfigImageLayout.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

/// The system-exclusive messages between the editor and the controller, built and read here
/// alone (the editor, quintrel-cli and quintrel-sim all use it). Every one starts F0 and carries
/// the command in byte 1; requests, writes and the configuration and serial-number replies
/// carry the signature 00 20 6F in bytes 4 to 6; all end F7. The configuration and version
/// replies carry the command of their request.
namespace SysExMessages {

enum Command : char
{
    ConfigurationWrite = 0x01,
    ConfigurationRequest = 0x02,
    UpdateModeRequest = 0x03,
    VersionRequest = 0x04,
    SerialNumberReply = 0x06,
};

/// Size of the configuration image, of the configuration write and of its reply.
constexpr int kImageSize = ConfigImageLayout::ImageSize;
/// Size of each request.
constexpr int kRequestSize = 8;
/// Where the version's three numbers start in the version reply.
constexpr int kVersionOffset = 5;
/// Where the serial number starts in its message, and how long it is at most.
constexpr int kSerialOffset = 7;
constexpr int kSerialMaxBytes = 13;

struct Version
{
    quint8 major = 0;
    quint8 minor = 0;
    quint8 patch = 0;
};

/// A configuration reply as read: the 1008-byte image, or why the reply was refused.
struct ConfigurationReply
{
    QByteArray image;
    /// Empty when the reply is a whole image.
    QString refusal;
    bool isValid() const { return refusal.isEmpty(); }
};

/// Byte 1, the command; 0 for a message shorter than two bytes.
char commandOf(const QByteArray& message);
/// True for a message of at least 8 bytes with the start byte, the signature and the end
/// byte; bytes 2 and 3 are not looked at (a configuration write carries the image's own).
bool hasSignature(const QByteArray& message);

/// The 8-byte request F0 <command> 00 00 00 20 6F F7.
QByteArray request(Command command);
/// The configuration write: a copy of `image` (padded with zero bytes or cut to 1008 bytes)
/// with its start, command, signature and end bytes stamped; bytes 2 and 3 stay the image's.
QByteArray configurationWrite(const QByteArray& image);
/// The controller's answer to the configuration request: `image` (padded with zero bytes or
/// cut to 1008 bytes) behind F0 02 00 00 00 20 6F, with F7 last.
QByteArray configurationReply(const QByteArray& image);
/// The controller's answer to the version request: F0 04 00 00 00, the three numbers, F7.
QByteArray versionReply(Version version);
/// The serial-number message: F0 06 00 00 00 20 6F, the serial number, a zero byte when it is
/// shorter than 13 bytes, F7.
QByteArray serialNumberMessage(const QByteArray& serial);

/// A configuration reply is taken only whole: exactly 1008 bytes, F0 02 first, F7 at offset
/// 1007 and no byte from 80 to FF in bytes 1 to 1006 (a reply cut short, glued to an unfinished
/// message before it, or spoilt on its way would replace settings with wrong ones). The
/// refusal says why ("holds 1315 bytes, not 1008").
ConfigurationReply parseConfigurationReply(const QByteArray& message);
/// The three numbers of a version reply; numbers missing from a short reply count as 0, and a
/// short reply never lends its end byte to one.
Version parseVersionReply(const QByteArray& message);
/// The serial number of its message: its bytes up to the first zero byte, at most 13, as
/// UTF-8; none when the message ends before it.
std::optional<QString> parseSerialNumber(const QByteArray& message);

/// The offset of the first byte from 80 to FF between the start byte and the end byte of
/// `message` (positions 1 to size - 2), or -1 when there is none.
int firstStatusByteInBody(const QByteArray& message);

} // namespace SysExMessages
