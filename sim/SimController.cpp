/*
 * Turns one received message into a Reaction and sends nothing itself. handleMessage() filters by
 * signature, command and size, lets the current fault suppress, replace or bend the answer, and
 * returns the replies in sending order with a delay and a note. Configuration writes branch off to
 * takeConfiguration(), which replaces the stored image that later configuration replies are built
 * from. One table ties the fault names to their values, for lookup as well as for listing.
 */
#include "sim/SimController.h"

#include "midi/SysExMessages.h"
#include "model/ConfigImageLayout.h"

#include <QRegularExpression>
#include <algorithm>

using namespace SysExMessages;

namespace {

constexpr int shortReplyLength = 100;
constexpr quint8 unknownReplyCommand = 0x7A;
constexpr int longReplyFactor = 10;
constexpr int garbageLength = 600;
constexpr int unfinishedPrefixLength = 300;

// Header, settings and the closing F7 add up to the whole image: 7 + 1000 + 1 = 1008 bytes.
constexpr int headerLength = 7;
constexpr int settingsLength = 1000;

// Holds one row for each Fault value. A value without a row could neither be chosen by name nor
// show up in faultNames().
const QList<QPair<SimController::Fault, QString>>& faultTable()
{
    using Fault = SimController::Fault;
    static const QList<QPair<Fault, QString>> table = {
        {Fault::None, QStringLiteral("none")},
        {Fault::NoReply, QStringLiteral("no-reply")},
        {Fault::ShortReply, QStringLiteral("short-reply")},
        {Fault::UnknownReply, QStringLiteral("unknown-reply")},
        {Fault::CorruptStore, QStringLiteral("corrupt-store")},
        {Fault::HalfReply, QStringLiteral("half-reply")},
        {Fault::LongReply, QStringLiteral("long-reply")},
        {Fault::GarbageReply, QStringLiteral("garbage-reply")},
        {Fault::PrefixedReply, QStringLiteral("prefixed-reply")},
        {Fault::LateReply, QStringLiteral("late-reply")},
        {Fault::RejectedErase, QStringLiteral("rejected-erase")},
        {Fault::HidSilence, QStringLiteral("hid-silence")},
        {Fault::SlowHid, QStringLiteral("slow-hid")},
        {Fault::HidUnplug, QStringLiteral("hid-unplug")},
    };
    return table;
}

} // namespace

// Pads a short image with zeros and cuts a long one, so m_image is 1008 bytes from the start; the
// fixed offsets used later rely on that length.
SimController::SimController(const QByteArray& image)
    : m_image(image.leftJustified(imageSize, '\0', true))
{
}

SimController::Reaction SimController::handleMessage(const QByteArray& message)
{
    Reaction reaction;
    if (!hasSignature(message)) {
        reaction.note = QStringLiteral("ignored a message of %1 bytes without the controller's "
                                       "signature")
                            .arg(message.size());
        return reaction;
    }
    const auto command = static_cast<quint8>(message.at(1));
    // A write carries a whole image, so it has to branch off before the size check below, which
    // lets only requests through.
    if (command == ConfigurationWrite)
        return takeConfiguration(message);
    if (message.size() != kRequestSize) {
        reaction.note = QStringLiteral("ignored command %1 of %2 bytes")
                            .arg(command, 2, 16, QLatin1Char('0'))
                            .arg(message.size());
        return reaction;
    }
    // Handled ahead of the reply faults, so no-reply or garbage-reply does not keep the simulator
    // out of update mode.
    if (command == UpdateModeRequest) {
        reaction.updateModeRequested = true;
        reaction.note = QStringLiteral("update-mode request");
        return reaction;
    }
    // From here on the command is one of these two, which is why the last else below can take it
    // for a version request.
    if (command != ConfigurationRequest && command != VersionRequest) {
        reaction.note =
            QStringLiteral("ignored unknown command %1").arg(command, 2, 16, QLatin1Char('0'));
        return reaction;
    }
    if (m_fault == Fault::NoReply) {
        reaction.note = QStringLiteral("left a request unanswered (fault no-reply)");
        return reaction;
    }
    if (m_fault == Fault::GarbageReply) {
        reaction.replies << garbage();
        reaction.note = QStringLiteral("answered a request with garbage (fault garbage-reply)");
        return reaction;
    }
    if (command == ConfigurationRequest && m_fault == Fault::PrefixedReply) {
        reaction.replies << unfinishedPrefix() << configurationReply();
        reaction.note = QStringLiteral("answered the configuration request after an unfinished "
                                       "message (fault prefixed-reply)");
    } else if (command == ConfigurationRequest) {
        reaction.replies << configurationReply();
        reaction.note = QStringLiteral("answered the configuration request");
    } else {
        // A version request gets two messages, the version first. versionReply() has applied the
        // fault already; serialMessage() is static and cannot see m_fault, so it is wrapped here.
        reaction.replies << versionReply() << withReplyFault(serialMessage(m_serial));
        reaction.note = QStringLiteral("answered the version request");
    }
    // The replies are built by now, so a configuration write that arrives during the delay does
    // not change them.
    if (m_fault == Fault::LateReply) {
        reaction.delayMs = lateReplyMs;
        reaction.note += QStringLiteral(", %1 ms late (fault late-reply)").arg(lateReplyMs);
    }
    return reaction;
}

SimController::Reaction SimController::takeConfiguration(const QByteArray& message)
{
    Reaction reaction;
    // A write of the wrong length leaves the stored image as it was, which also keeps m_image at
    // 1008 bytes.
    if (message.size() != imageSize) {
        reaction.note =
            QStringLiteral("ignored a configuration write of %1 bytes").arg(message.size());
        return reaction;
    }
    m_image = message;
    reaction.configurationTaken = true;
    reaction.note = QStringLiteral("took a configuration write");
    if (m_fault == Fault::CorruptStore) {
        // One setting that did not stick, as a verified write has to notice.
        const int note = ConfigImageLayout::padRecord(0) + ConfigImageLayout::DataByte;
        // The mask keeps the result a 7-bit data byte: 3C becomes 3D, and 7F wraps to 00 instead
        // of turning into the status byte 80.
        m_image[note] = char((m_image.at(note) + 1) & 0x7F);
        reaction.note += QStringLiteral(", stored with bank A / pad 1 / note changed "
                                        "(fault corrupt-store)");
    }
    return reaction;
}

QByteArray SimController::configurationReply() const
{
    QByteArray reply = SysExMessages::configurationReply(m_image);
    // The cut reply still ends in F7, so it arrives as a finished message that is too short: 100 +
    // 1 = 101 bytes here, 504 + 1 = 505 for half-reply.
    if (m_fault == Fault::ShortReply)
        reply = reply.left(shortReplyLength) + char(0xF7);
    if (m_fault == Fault::HalfReply)
        reply = reply.left(imageSize / 2) + char(0xF7);
    if (m_fault == Fault::LongReply)
        reply = longReply(reply);
    return withReplyFault(reply);
}

// The reply's settings over and over, built in place: it is ten times the image's length.
QByteArray SimController::longReply(const QByteArray& reply)
{
    // One header, ten copies of the settings and one F7 make a single message of 7 + 10 * 1000 + 1
    // = 10008 bytes. `reply` must hold at least 1007 bytes, since the appends read it by pointer;
    // only one fault is active at a time, so it has not been cut before.
    QByteArray repeated;
    repeated.reserve(headerLength + longReplyFactor * settingsLength + 1);
    repeated.append(reply.constData(), headerLength + settingsLength);
    for (int copy = 1; copy < longReplyFactor; ++copy)
        repeated.append(reply.constData() + headerLength, settingsLength);
    repeated.append(char(0xF7));
    return repeated;
}

QByteArray SimController::versionReply() const
{
    return withReplyFault(
        SysExMessages::versionReply({m_version.major, m_version.minor, m_version.patch}));
}

QByteArray SimController::serialMessage(const QByteArray& serial)
{
    return SysExMessages::serialNumberMessage(serial);
}

// Channel messages, real-time bytes, a stray end byte and data bytes: whatever a damaged
// cable or a confused device might send, never one whole SysEx. The same bytes every time,
// so they are made once.
QByteArray SimController::garbage()
{
    static const QByteArray bytes = [] {
        QByteArray made(garbageLength, '\0');
        // A fixed seed makes each run produce the same bytes.
        quint32 state = 0x5EED;
        for (char& byte : made) {
            state = state * 1103515245u + 12345u;
            const auto value = quint8(state >> 16);
            // With every F0 turned into F7, nothing in the block can start a system-exclusive
            // message.
            byte = char(value == 0xF0 ? 0xF7 : value);
        }
        return made;
    }();
    return bytes;
}

// Makes 7 + 300 = 307 bytes. The filler 11 is a data byte, so it does not end the message that the
// F0 opened.
QByteArray SimController::unfinishedPrefix()
{
    // The configuration reply's own first bytes, F0 02 00 00 00 20 6F, and then no end.
    return SysExMessages::request(SysExMessages::ConfigurationRequest).left(7) +
           QByteArray(unfinishedPrefixLength, '\x11');
}

bool SimController::isSerialText(const QByteArray& serial)
{
    // The cast matters where char is signed: C3 would otherwise compare as negative. Empty text
    // passes, and the length is left to the caller.
    return std::all_of(serial.cbegin(), serial.cend(),
                       [](char byte) { return quint8(byte) >= 0x01 && quint8(byte) <= 0x7F; });
}

QByteArray SimController::withReplyFault(QByteArray reply) const
{
    // Byte 1 is the command byte, the one handleMessage() reads from requests; the rest of the
    // reply stays intact.
    if (m_fault == Fault::UnknownReply && reply.size() > 1)
        reply[1] = char(unknownReplyCommand);
    return reply;
}

bool SimController::hasSignature(const QByteArray& message)
{
    return SysExMessages::hasSignature(message);
}

std::optional<SimController::Fault> SimController::faultFromName(const QString& name)
{
    for (const auto& entry : faultTable()) {
        if (entry.second == name)
            return entry.first;
    }
    return std::nullopt;
}

QStringList SimController::faultNames()
{
    QStringList names;
    for (const auto& entry : faultTable())
        names << entry.second;
    return names;
}

std::optional<SimController::Version> SimController::versionFromText(const QString& text)
{
    // At most three digits per number keeps toInt() from overflowing. The pattern still lets 128
    // to 999 through, so "1.2.128" is refused by the range check in the loop.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    quint8 numbers[3];
    for (int i = 0; i < 3; ++i) {
        const int number = match.captured(i + 1).toInt();
        if (number > 127)
            return std::nullopt;
        numbers[i] = quint8(number);
    }
    return Version{numbers[0], numbers[1], numbers[2]};
}
