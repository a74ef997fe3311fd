#pragma once

#include "midi/MidiBackend.h"
#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QEventLoop;

/// One program's own conversation with the controller, for programs that run beside the editor
/// (quintrel-cli): its own pair of MIDI ports, one request at a time, each answer waited for
/// with a time-out.
///
/// The controller answers every program on its one output, so every program that listens
/// hears every answer, and the protocol has nothing that tells whose request an answer
/// belongs to. A session therefore takes an answer only while it waits for one of that kind,
/// and only when the answer arrived after its own request was written; any other answer
/// (another program's, or one sent unasked) is logged and ignored.
class ControllerSession
{
public:
    /// The device name of the controller's MIDI ports, the one the editor matches too.
    static QString controllerName();

    /// The MIDI ports of one controller, by index and full port name.
    struct Ports
    {
        int inputIndex = -1;
        QString inputName;
        int outputIndex = -1;
        QString outputName;
    };

    /// The firmware version and the serial number the controller sends after it.
    struct Identity
    {
        int major = 0;
        int minor = 0;
        int patch = 0;
        /// Empty when no serial number followed the version in time.
        QString serial;
        /// "1.2.3"
        QString versionText() const;
    };

    /// The controllers present: the ports whose device name is the controller's, inputs and
    /// outputs paired in the order the MIDI system lists them.
    static QList<Ports> findControllers(MidiBackend& backend);
    /// The same; while none is listed, looks again for at most `waitMs` (a MIDI system that
    /// did not take this program's clients at once lists nothing for a moment).
    static QList<Ports> findControllers(MidiBackend& backend, int waitMs);

    /// Lives on the thread whose event loop receives the answers.
    explicit ControllerSession(MidiBackend& backend);
    ~ControllerSession();
    ControllerSession(const ControllerSession&) = delete;
    ControllerSession& operator=(const ControllerSession&) = delete;

    /// Opens both ports of one controller; false with the reason in `error`.
    bool open(const Ports& ports, QString* error);
    void close();

    /// Writes a 1008-byte image as the configuration write (start, command, signature and end
    /// bytes stamped).
    bool writeConfiguration(const QByteArray& image, QString* error);
    /// Asks for the configuration and waits at most `timeoutMs` for the answer: the
    /// controller's 1008-byte reply in `image`, when SysExMessages::parseConfigurationReply
    /// takes it (false, with its reason, when it refuses it). Without an answer in time it
    /// asks once more after a short pause and waits as long again.
    bool readConfiguration(int timeoutMs, QByteArray* image, QString* error);
    /// Asks for the firmware version and waits at most `timeoutMs`, in all, for it and the
    /// serial number that follows it; asked once more, as the configuration is, when the
    /// version does not come. False only when the version does not come.
    bool readIdentity(int timeoutMs, Identity* identity, QString* error);
    /// Asks the controller to enter its update mode; it answers nothing and leaves the MIDI
    /// system within a second.
    bool requestUpdateMode(QString* error);

private:
    enum class Awaited
    {
        Nothing,
        Configuration,
        Version,
        SerialAfterVersion
    };

    static qint64 now();
    void receive(const QByteArray& message, qint64 receivedAt);
    bool isAnswer(const QByteArray& message, qint64 receivedAt) const;
    void logIgnored(const QByteArray& message) const;
    bool writeRequest(char command, QString* error);
    enum class Asked
    {
        Answered,
        NoAnswer,
        NotWritten
    };

    Asked askTwice(char command, Awaited awaited, int timeoutMs, QString* error);
    static void pause(int ms);
    bool waitFor(Awaited awaited, qint64 deadline);

    MidiInPort m_midiIn;
    MidiOutPort m_midiOut;
    Awaited m_awaited = Awaited::Nothing;
    qint64 m_requestWrittenAt = 0;
    QByteArray m_answer;
    QByteArray m_serialAnswer;
    QEventLoop* m_waiting = nullptr;
};
