/*
 * Carries whole SysEx messages between the Qt program and other ALSA sequencer clients. open()
 * makes the client and its two ports, then ties the sequencer's descriptors to the event loop.
 * From then on drainIncoming() feeds arriving pieces to m_assembler and emits sysexReceived for
 * the messages it gives back, while send() cuts outgoing messages into pieces. A null m_seq marks
 * the closed state, which both directions test before touching the sequencer.
 */
#include "sim/AlsaMidiClient.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QVector>
#include <poll.h>

namespace {

// What the sequencer's kernel bridge for a USB MIDI device cuts a SysEx message into.
constexpr int pieceBytes = 256;

constexpr unsigned portType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE;

QString alsaError(const char* what, int code)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(snd_strerror(code)));
}

} // namespace

AlsaMidiClient::AlsaMidiClient(QObject* parent) : MidiTransport(parent) {}

AlsaMidiClient::~AlsaMidiClient()
{
    close();
}

bool AlsaMidiClient::open(const QString& clientName)
{
    // A second call keeps the client that is already open and ignores the new name.
    if (m_seq)
        return true;
    m_error.clear();
    m_assembler.reset();
    // Non-blocking mode keeps the Qt thread from stalling: a read with nothing waiting returns at
    // once, and so does a send that finds no room.
    const int opened = snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (opened < 0) {
        m_seq = nullptr;
        m_error = alsaError("cannot open the ALSA sequencer", opened);
        return false;
    }
    if (!createPorts(clientName)) {
        // close() undoes the half-made client but leaves m_error alone, so errorText() still tells
        // which step failed.
        close();
        return false;
    }
    watchDescriptors();
    return true;
}

bool AlsaMidiClient::createPorts(const QString& clientName)
{
    const int named = snd_seq_set_client_name(m_seq, clientName.toUtf8().constData());
    if (named < 0) {
        m_error = alsaError("cannot name the ALSA client", named);
        return false;
    }
    // The capabilities are seen from the other clients' side: they write to "in" and read from
    // "out".
    m_inPort = snd_seq_create_simple_port(
        m_seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, portType);
    m_outPort = snd_seq_create_simple_port(
        m_seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, portType);
    if (m_inPort < 0 || m_outPort < 0) {
        m_error = alsaError("cannot create the MIDI ports", m_inPort < 0 ? m_inPort : m_outPort);
        return false;
    }
    return true;
}

void AlsaMidiClient::watchDescriptors()
{
    const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
    QVector<pollfd> descriptors(count);
    snd_seq_poll_descriptors(m_seq, descriptors.data(), unsigned(count), POLLIN);
    for (const pollfd& descriptor : descriptors) {
        auto* notifier = new QSocketNotifier(descriptor.fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &AlsaMidiClient::drainIncoming);
        m_notifiers.append(notifier);
    }
}

void AlsaMidiClient::close()
{
    // The notifiers go first, because the descriptors they watch end with snd_seq_close().
    qDeleteAll(m_notifiers);
    m_notifiers.clear();
    if (m_seq)
        snd_seq_close(m_seq);
    m_seq = nullptr;
    m_inPort = -1;
    m_outPort = -1;
    // Whatever arrived just before the ports went away is dropped, as on a real unplug.
    m_assembler.reset();
}

bool AlsaMidiClient::send(const QByteArray& message)
{
    if (!m_seq || message.isEmpty())
        return false;
    // A message of 600 bytes leaves as 256, 256 and 88. The first piece that fails ends the loop,
    // but the pieces before it are already out.
    for (int offset = 0; offset < message.size(); offset += pieceBytes) {
        if (!sendPiece(message.constData() + offset, qMin(pieceBytes, message.size() - offset)))
            return false;
    }
    return true;
}

bool AlsaMidiClient::sendPiece(const char* bytes, int size)
{
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_source(&event, m_outPort);
    // The event goes to whoever is subscribed to the "out" port, and direct delivery bypasses the
    // sequencer's queues.
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    // The event only points at the caller's bytes, so they must stay in place until the output
    // call returns.
    snd_seq_ev_set_sysex(&event, unsigned(size), const_cast<char*>(bytes));
    const int sent = snd_seq_event_output_direct(m_seq, &event);
    if (sent < 0) {
        qWarning().noquote() << "quintrel-sim:" << alsaError("cannot send on ALSA", sent);
        return false;
    }
    return true;
}

void AlsaMidiClient::drainIncoming()
{
    snd_seq_event_t* event = nullptr;
    // Non-blocking: the loop ends with -EAGAIN once the sequencer has nothing more.
    while (m_seq && snd_seq_event_input(m_seq, &event) >= 0) {
        if (!event || event->type != SND_SEQ_EVENT_SYSEX)
            continue;
        // The piece is a copy, since the event's data last only until the next read from the
        // sequencer.
        const QByteArray piece(static_cast<const char*>(event->data.ext.ptr),
                               int(event->data.ext.len));
        for (const QByteArray& message : m_assembler.feed(piece))
            emit sysexReceived(message);
    }
}
