#pragma once

#include "sim/MidiTransport.h"
#include "sim/SysexAssembler.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

class QSocketNotifier;

/// One JACK client with a MIDI input port "in" and a MIDI output port "out", on the server
/// that JACK_DEFAULT_SERVER names. The real-time process callback only moves bytes between
/// the ports and two lock-free ring buffers and wakes the Qt thread through a pipe; assembling,
/// answering and logging all happen on the Qt thread.
class JackMidiClient : public MidiTransport
{
    Q_OBJECT
public:
    explicit JackMidiClient(QObject* parent = nullptr);
    ~JackMidiClient() override;

    /// Opens the client under exactly `clientName`, registers both ports and activates it.
    /// False, with errorText(), when no server answers or the name is taken.
    bool open(const QString& clientName) override;

    /// Deactivates and closes the client, so its ports disappear. Does nothing when closed.
    /// After the server has gone the client is only abandoned, never closed.
    void close() override;

    bool isOpen() const override { return m_client != nullptr; }

    /// Queues one whole message for the output port; it leaves in the next process cycle.
    /// False when closed or when the queue has no room.
    bool send(const QByteArray& message) override;

    QString errorText() const override { return m_error; }

private:
    static bool isServerReachable();
    static int processCallback(jack_nframes_t frames, void* self);
    static void shutdownCallback(void* self);
    void process(jack_nframes_t frames);
    void queueIncoming(const jack_midi_data_t* bytes, size_t size);
    void writeQueuedOutgoing(void* outBuffer);
    void wakeQtThread();
    void onWake();
    void drainIncoming();

    jack_client_t* m_client = nullptr;
    jack_port_t* m_inPort = nullptr;
    jack_port_t* m_outPort = nullptr;
    jack_ringbuffer_t* m_incoming = nullptr;
    jack_ringbuffer_t* m_outgoing = nullptr;
    int m_wakePipe[2] = {-1, -1};
    QSocketNotifier* m_wakeNotifier = nullptr;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_serverGone{false};
    std::atomic<unsigned> m_droppedIncoming{0};
    SysexAssembler m_assembler;
    QString m_error;
};
