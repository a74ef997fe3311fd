#pragma once

#include "midi/SysExMessages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// The controller's side of the system-exclusive exchange in normal mode, without any I/O:
/// it takes one received message and returns what the controller sends back. It keeps the
/// configuration image (1008 bytes, laid out as the configuration write) and the fault that
/// the tests asked for.
class SimController
{
public:
    static constexpr int imageSize = SysExMessages::kImageSize;
    static constexpr int serialMaxBytes = SysExMessages::kSerialMaxBytes;
    static constexpr int lateReplyMs = 150;

    /// Misbehaviour on request. CorruptStore stores each configuration write with the note of
    /// bank A's pad 1 one higher than written. HalfReply cuts the configuration reply after
    /// half the image, LongReply sends ten times the image's length, and GarbageReply answers
    /// every request with bytes that are no reply at all. PrefixedReply sends an unfinished
    /// message (F0 02 00 00 00 20 6F and 300 bytes of 11, no F7) just before the configuration
    /// reply, which a MIDI input joins to the reply. LateReply sends every answer 150 ms after
    /// the request, as it was then. The last four act only in update mode.
    enum class Fault
    {
        None,
        NoReply,
        ShortReply,
        UnknownReply,
        CorruptStore,
        HalfReply,
        LongReply,
        GarbageReply,
        PrefixedReply,
        LateReply,
        RejectedErase,
        HidSilence,
        SlowHid,
        HidUnplug
    };

    struct Version
    {
        quint8 major = 1;
        quint8 minor = 2;
        quint8 patch = 3;
    };

    /// What one received message caused.
    struct Reaction
    {
        QList<QByteArray> replies;
        /// How long after the request the replies leave.
        int delayMs = 0;
        bool configurationTaken = false;
        bool updateModeRequested = false;
        /// One line for the simulator's diagnostics.
        QString note;
    };

    /// Starts from `image` (1008 bytes).
    explicit SimController(const QByteArray& image);

    /// Handles one complete system-exclusive message.
    Reaction handleMessage(const QByteArray& message);

    QByteArray image() const { return m_image; }
    Fault fault() const { return m_fault; }
    void setFault(Fault fault) { m_fault = fault; }
    Version version() const { return m_version; }
    void setVersion(Version version) { m_version = version; }
    QByteArray serial() const { return m_serial; }
    void setSerial(const QByteArray& serial) { m_serial = serial; }

    /// The answer to a configuration request, with the current fault applied.
    QByteArray configurationReply() const;
    /// The answer to a version request, with the current fault applied.
    QByteArray versionReply() const;
    /// F0 06 00 00 00 20 6F, the serial number, a zero byte when it is shorter than 13 bytes,
    /// F7.
    static QByteArray serialMessage(const QByteArray& serial);
    /// True when every byte of `serial` is 01 to 7F. Any other byte would put a status byte
    /// into the serial-number message, or a zero that ends the number early.
    static bool isSerialText(const QByteArray& serial);

    /// "none", "no-reply", ... and back; nullopt for a name that is not a fault.
    static std::optional<Fault> faultFromName(const QString& name);
    static QStringList faultNames();
    /// "A.B.C" with three numbers 0 to 127; nullopt otherwise.
    static std::optional<Version> versionFromText(const QString& text);

private:
    static bool hasSignature(const QByteArray& message);
    static QByteArray garbage();
    static QByteArray unfinishedPrefix();
    static QByteArray longReply(const QByteArray& reply);
    QByteArray withReplyFault(QByteArray reply) const;
    Reaction takeConfiguration(const QByteArray& message);

    QByteArray m_image;
    Fault m_fault = Fault::None;
    Version m_version;
    QByteArray m_serial = "KQ70-000001";
};
