#pragma once

#include "midi/JackCycleCounter.h"
#include "midi/MidiBackend.h"

#include <QList>
#include <QPair>
#include <memory>
#include <rtmidi/RtMidi.h>

/// The MIDI system through RtMidi, on the ALSA sequencer or JACK. Every RtMidi error is caught
/// here and becomes an empty list or a failed open or send, with the reason in lastError() and
/// one log line. The editor's own ports (client names beginning with ownClientName()) are left
/// out of the lists and out of the indexes, so opening a port neither looks like a device
/// arriving nor moves the index of another port.
///
/// Every RtMidi object is a client of the MIDI system, and on JACK each one costs tens of
/// milliseconds to open and to close. There the two objects that list the ports also carry the
/// first input and the first output opened; only a further port at the same time gets a
/// client of its own. With the cycle counter that makes three JACK clients in all, and one
/// more for a port watch's lister (newPortLister), which lists both directions and asks for
/// the identities on the watch's thread. On ALSA each port has a sequencer client of its own.
///
/// The listing of names (inputPortNames, outputPortNames) reads JACK's shared port table and
/// asks the server nothing; only the identities need a round trip to it.
class RtMidiBackend : public MidiBackend
{
public:
    /// `api`: "alsa", "jack" or "auto" (the ALSA sequencer when it can be opened, else JACK);
    /// anything else counts as "auto".
    explicit RtMidiBackend(const QString& api);
    ~RtMidiBackend() override;

    /// "alsa" or "jack": the MIDI system in use.
    QString apiName() const;
    /// The client name under which the editor's ports appear.
    static QString ownClientName();
    /// Before the first backend: the client name of another program's ports ("Quintrel
    /// Editor" unless set), so that a MIDI patchbay names the program that holds them.
    static void setOwnClientName(const QString& name);

    QMap<int, Port> inputPorts() override;
    QMap<int, Port> outputPorts() override;
    QMap<int, QString> inputPortNames() override;
    QMap<int, QString> outputPortNames() override;
    std::unique_ptr<PortLister> newPortLister() override;
    std::unique_ptr<Input> openInput(int index, const QString& expectedClient,
                                     InputHandler handler) override;
    std::unique_ptr<Output> openOutput(int index, const QString& expectedClient) override;
    QString lastError() const override;

    using Epoch = std::shared_ptr<const JackCycleCounter::ServerEpoch>;

    /// Collects RtMidi's error reports instead of letting them throw or print.
    struct ErrorSink
    {
        std::string text;
        bool failed = false;
        /// The listing fault last logged, so that a lasting fault is logged once.
        QString reportedFault;
        /// The reported text, cleared for the next call.
        QString take();
    };

private:
    class RtInput;
    class RtOutput;
    class WatchLister;
    struct InClient;
    struct OutClient;

    static RtMidi::Api chooseApi(const QString& api);
    std::shared_ptr<InClient> newInClient();
    std::shared_ptr<OutClient> newOutClient();
    std::shared_ptr<InClient> clientForInput();
    std::shared_ptr<OutClient> clientForOutput();
    QMap<int, Port> listPorts(RtMidi& lister, ErrorSink& sink);
    QMap<int, QString> listNames(RtMidi& lister, ErrorSink& sink);
    QStringList identitiesOf(const QStringList& portNames);
    static QStringList alsaIdentities(const QStringList& portNames);
    static QList<QPair<unsigned, QString>> foreignPorts(RtMidi& midi);
    int resolvePort(RtMidi& port, ErrorSink& sink, int index, const QString& expectedClient);
    void fail(const QString& reason);
    void noteConnection();
    void createListers();
    void abandonListers();
    Epoch currentEpoch() const;
    bool jackServerReachable();
    void reportListingFault(const QString& reason);

    RtMidi::Api m_api;
    // Shared with the port opened on them, which may outlive the backend.
    std::shared_ptr<InClient> m_inLister;
    std::shared_ptr<OutClient> m_outLister;
    QString m_lastError;
    // Shared with the outputs, which wait for new connections before they write.
    std::shared_ptr<JackCycleCounter> m_jackCycles;
    bool m_jackWasReachable = true;
};
