#include "sim/JackMidiClient.h"

#include <QDebug>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <jack/midiport.h>
#include <unistd.h>

namespace {

constexpr size_t queueBytes = 256 * 1024;
using SizeField = quint32;

} // namespace

JackMidiClient::JackMidiClient(QObject* parent)
    : MidiTransport(parent), m_incoming(jack_ringbuffer_create(queueBytes)),
      m_outgoing(jack_ringbuffer_create(queueBytes))
{
    if (::pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        qFatal("quintrel-sim: cannot create the wake-up pipe: %s", strerror(errno));
    m_wakeNotifier = new QSocketNotifier(m_wakePipe[0], QSocketNotifier::Read, this);
    connect(m_wakeNotifier, &QSocketNotifier::activated, this, &JackMidiClient::onWake);
}

JackMidiClient::~JackMidiClient()
{
    close();
    delete m_wakeNotifier;
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
    jack_ringbuffer_free(m_incoming);
    jack_ringbuffer_free(m_outgoing);
}

bool JackMidiClient::open(const QString& clientName)
{
    if (m_client)
        return true;
    m_error.clear();
    jack_ringbuffer_reset(m_incoming);
    jack_ringbuffer_reset(m_outgoing);
    m_assembler.reset();
    m_serverGone = false;

    jack_status_t status = jack_status_t(0);
    m_client = jack_client_open(clientName.toUtf8().constData(),
                                jack_options_t(JackNoStartServer | JackUseExactName), &status);
    if (!m_client) {
        m_error = (status & JackNameNotUnique) || isServerReachable()
                      ? QStringLiteral("the JACK client name \"%1\" is taken").arg(clientName)
                      : QStringLiteral("no JACK server answers (JACK_DEFAULT_SERVER=\"%1\")")
                            .arg(qEnvironmentVariable("JACK_DEFAULT_SERVER", "default"));
        return false;
    }
    jack_set_process_callback(m_client, &JackMidiClient::processCallback, this);
    jack_on_shutdown(m_client, &JackMidiClient::shutdownCallback, this);
    m_inPort = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    m_outPort = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!m_inPort || !m_outPort || jack_activate(m_client) != 0) {
        m_error = QStringLiteral("cannot register and activate the MIDI ports");
        close();
        return false;
    }
    return true;
}

void JackMidiClient::close()
{
    if (!m_client)
        return;
    // Closing a client whose server has gone can block for good inside libjack (its
    // threads wait for a server that never answers), so such a client is abandoned: the
    // simulator ends right after anyway.
    if (!m_serverGone) {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
    m_client = nullptr;
    m_inPort = nullptr;
    m_outPort = nullptr;
    // Whatever arrived just before the ports went away is dropped, as on a real unplug.
    jack_ringbuffer_reset(m_incoming);
    m_assembler.reset();
}

bool JackMidiClient::send(const QByteArray& message)
{
    if (!m_client || message.isEmpty())
        return false;
    const SizeField size = SizeField(message.size());
    if (jack_ringbuffer_write_space(m_outgoing) < sizeof size + size)
        return false;
    // The size goes first; the process callback takes a message only once all of it is there.
    jack_ringbuffer_write(m_outgoing, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(m_outgoing, message.constData(), size);
    return true;
}

// libjack does not always report a name clash in the status (jack2 reports a server
// failure), so a second client with a free name tells the two cases apart.
bool JackMidiClient::isServerReachable()
{
    jack_client_t* probe = jack_client_open("quintrel-sim-probe", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

int JackMidiClient::processCallback(jack_nframes_t frames, void* self)
{
    static_cast<JackMidiClient*>(self)->process(frames);
    return 0;
}

void JackMidiClient::shutdownCallback(void* self)
{
    auto* client = static_cast<JackMidiClient*>(self);
    client->m_serverGone = true;
    client->wakeQtThread();
}

// Real-time thread: no allocation, no locks, no logging.
void JackMidiClient::process(jack_nframes_t frames)
{
    void* inBuffer = jack_port_get_buffer(m_inPort, frames);
    const uint32_t count = jack_midi_get_event_count(inBuffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) == 0)
            queueIncoming(event.buffer, event.size);
    }
    if (count > 0)
        wakeQtThread();

    void* outBuffer = jack_port_get_buffer(m_outPort, frames);
    jack_midi_clear_buffer(outBuffer);
    writeQueuedOutgoing(outBuffer);
}

void JackMidiClient::queueIncoming(const jack_midi_data_t* bytes, size_t size)
{
    const SizeField field = SizeField(size);
    if (jack_ringbuffer_write_space(m_incoming) < sizeof field + size) {
        ++m_droppedIncoming;
        return;
    }
    jack_ringbuffer_write(m_incoming, reinterpret_cast<const char*>(&field), sizeof field);
    jack_ringbuffer_write(m_incoming, reinterpret_cast<const char*>(bytes), size);
}

void JackMidiClient::writeQueuedOutgoing(void* outBuffer)
{
    SizeField size = 0;
    while (jack_ringbuffer_peek(m_outgoing, reinterpret_cast<char*>(&size), sizeof size) ==
               sizeof size &&
           jack_ringbuffer_read_space(m_outgoing) >= sizeof size + size) {
        if (size > jack_midi_max_event_size(outBuffer)) {
            // Never fits in this cycle; wait for the next one unless nothing else is queued in
            // this buffer, in which case it can never fit and is dropped.
            if (jack_midi_get_event_count(outBuffer) > 0)
                return;
            jack_ringbuffer_read_advance(m_outgoing, sizeof size + size);
            continue;
        }
        jack_midi_data_t* target = jack_midi_event_reserve(outBuffer, 0, size);
        if (!target)
            return;
        jack_ringbuffer_read_advance(m_outgoing, sizeof size);
        jack_ringbuffer_read(m_outgoing, reinterpret_cast<char*>(target), size);
    }
}

void JackMidiClient::wakeQtThread()
{
    if (m_wakePending.exchange(true))
        return;
    const char byte = 1;
    // A full pipe already guarantees a wake-up; nothing to do on failure.
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &byte, 1);
}

void JackMidiClient::onWake()
{
    char discard[64];
    while (::read(m_wakePipe[0], discard, sizeof discard) > 0) {
    }
    m_wakePending = false;
    drainIncoming();
    if (const unsigned dropped = m_droppedIncoming.exchange(0))
        qWarning() << "quintrel-sim: dropped" << dropped << "MIDI events (receive queue full)";
    if (m_serverGone && m_client) {
        close();
        emit serverLost();
    }
}

void JackMidiClient::drainIncoming()
{
    SizeField size = 0;
    while (jack_ringbuffer_peek(m_incoming, reinterpret_cast<char*>(&size), sizeof size) ==
               sizeof size &&
           jack_ringbuffer_read_space(m_incoming) >= sizeof size + size) {
        jack_ringbuffer_read_advance(m_incoming, sizeof size);
        QByteArray event(int(size), Qt::Uninitialized);
        jack_ringbuffer_read(m_incoming, event.data(), size);
        for (const QByteArray& message : m_assembler.feed(event))
            emit sysexReceived(message);
    }
}
