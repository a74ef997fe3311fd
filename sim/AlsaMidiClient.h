#pragma once

#include "sim/MidiTransport.h"
#include "sim/SysexAssembler.h"

#include <QList>
#include <alsa/asoundlib.h>

class QSocketNotifier;

/// One ALSA sequencer client with a writable port "in" and a readable port "out", as the
/// controller's USB MIDI driver shows it. Everything runs on the Qt thread: the sequencer's
/// descriptors wake it, and outgoing messages go straight to the sequencer in 256-byte
/// pieces, as a USB MIDI bridge delivers them.
class AlsaMidiClient : public MidiTransport
{
    Q_OBJECT
public:
    explicit AlsaMidiClient(QObject* parent = nullptr);
    ~AlsaMidiClient() override;

    /// Opens the sequencer, names the client exactly `clientName` and creates both ports.
    /// False, with errorText(), when there is no sequencer (no /dev/snd/seq).
    bool open(const QString& clientName) override;
    void close() override;
    bool isOpen() const override { return m_seq != nullptr; }
    bool send(const QByteArray& message) override;
    QString errorText() const override { return m_error; }

private:
    bool createPorts(const QString& clientName);
    bool sendPiece(const char* bytes, int size);
    void watchDescriptors();
    void drainIncoming();

    snd_seq_t* m_seq = nullptr;
    int m_inPort = -1;
    int m_outPort = -1;
    QList<QSocketNotifier*> m_notifiers;
    SysexAssembler m_assembler;
    QString m_error;
};
