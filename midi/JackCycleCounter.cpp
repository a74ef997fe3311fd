/*
 * Runs a port-less JACK client whose process callback bumps an atomic counter, and turns that
 * counter into waits by polling it on the calling thread. The shutdown callback sets a flag in the
 * current epoch, which is tested before the client is used. After a loss nothing reconnects until
 * serverWasLost() has dropped the dead client and begun a new epoch. noteConnection() stores a
 * target cycle, which connectionPending() compares with the counter and waitForConnections() waits
 * for.
 */
#include "midi/JackCycleCounter.h"

#include "midi/RtMidiBackend.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <jack/uuid.h>

namespace {

QString uuidText(jack_uuid_t uuid)
{
    char text[JACK_UUID_STRING_SIZE] = {};
    jack_uuid_unparse(uuid, text);
    return QString::fromLatin1(text);
}

QString clientUuidText(jack_client_t* client, const QString& clientName)
{
    char* uuid = jack_get_uuid_for_client_name(client, clientName.toUtf8().constData());
    // The string is the caller's to free and null for an unknown client: it is copied first, and
    // null gives an empty text.
    const QString text = uuid ? QString::fromLatin1(uuid) : QString();
    jack_free(uuid);
    return text;
}

} // namespace

JackCycleCounter::JackCycleCounter() : m_epoch(std::make_shared<ServerEpoch>()) {}

JackCycleCounter::~JackCycleCounter()
{
    if (m_client && !m_epoch->serverGone)
        jack_client_close(m_client);
}

int JackCycleCounter::onProcess(jack_nframes_t, void* self)
{
    // Runs on JACK's real-time thread, so it must not block; relaxed order is enough because the
    // count publishes no other data.
    static_cast<JackCycleCounter*>(self)->m_cycles.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackCycleCounter::onShutdown(void* epoch)
{
    static_cast<ServerEpoch*>(epoch)->serverGone = true;
}

bool JackCycleCounter::connect()
{
    // A client of a dead server still counts as connected here, so callers test serverGone first.
    if (m_client)
        return true;
    const int retryMs = 1000;
    // After a failure at 0 ms, a call at 400 ms returns false without trying, and one at 1000 ms
    // tries again.
    if (m_sinceFailedAttempt.isValid() && m_sinceFailedAttempt.elapsed() < retryMs)
        return false;
    const QByteArray name = RtMidiBackend::ownClientName().toUtf8();
    m_client = jack_client_open(name.constData(), JackNoStartServer, nullptr);
    if (!m_client) {
        m_sinceFailedAttempt.start();
        return false;
    }
    m_sinceFailedAttempt.invalidate();
    // Callbacks go in before activation, since JACK refuses a process callback on an active
    // client.
    jack_set_process_callback(m_client, &JackCycleCounter::onProcess, this);
    jack_on_shutdown(m_client, &JackCycleCounter::onShutdown, m_epoch.get());
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
        return false;
    }
    return true;
}

bool JackCycleCounter::serverWasLost()
{
    const bool lost = m_epoch->serverGone;
    if (lost) {
        // The client of the dead server is abandoned, not closed.
        m_client = nullptr;
        m_epoch = std::make_shared<ServerEpoch>();
    }
    // Comes after the reset, so that a new client reports its shutdown to the new epoch. Its
    // result is ignored: the return value tells only of the loss.
    connect();
    return lost;
}

bool JackCycleCounter::waitCycles(int cycles, int timeoutMs)
{
    if (m_epoch->serverGone || !connect())
        return false;
    return waitUntilCycle(m_cycles.load() + std::uint64_t(cycles), timeoutMs);
}

bool JackCycleCounter::waitUntilCycle(std::uint64_t target, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The counter is tested before the time, so a target already reached gives true even with a
    // timeout of 0.
    while (m_cycles.load() < target) {
        if (m_epoch->serverGone || timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void JackCycleCounter::noteConnection()
{
    const int cyclesToTakeEffect = 2;
    m_connectionPending = true;
    // Noted at cycle 40, the target is 42; another connection at cycle 41 moves it to 43, which
    // covers both.
    m_connectionsCarryFrom = m_cycles.load() + cyclesToTakeEffect;
    m_sinceConnection.start();
}

bool JackCycleCounter::connectionPending(int graceMs)
{
    if (!m_connectionPending)
        return false;
    if (m_epoch->serverGone || !m_client || m_cycles.load() >= m_connectionsCarryFrom) {
        m_connectionPending = false;
        return false;
    }
    if (m_sinceConnection.elapsed() > graceMs) {
        m_connectionPending = false;
        qWarning() << "JACK cycles did not advance; the new MIDI connection may drop a message";
        return false;
    }
    return true;
}

QStringList JackCycleCounter::midiPortNames(unsigned long flags)
{
    QStringList names;
    if (!isConnected())
        return names;
    const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    // The array is null when no port matches, otherwise it ends with a null entry.
    for (const char** port = ports; port && *port; ++port)
        names.append(QString::fromUtf8(*port));
    jack_free(ports);
    return names;
}

bool JackCycleCounter::waitForConnections(int timeoutMs)
{
    if (!m_connectionPending)
        return true;
    m_connectionPending = false;
    if (m_epoch->serverGone || !connect())
        return false;
    // The counter is never reset, so a target noted under an earlier client still compares
    // correctly.
    return waitUntilCycle(m_connectionsCarryFrom, timeoutMs);
}

QStringList JackCycleCounter::portIdentities(const QStringList& portNames)
{
    QStringList identities;
    if (!isConnected()) {
        // One entry per name even here, so that identity i belongs to name i.
        for (int i = 0; i < portNames.size(); ++i)
            identities.append(QString());
        return identities;
    }
    // Asking for a client's UUID is a round trip to the server: once per client and listing.
    QHash<QString, QString> clientUuids;
    for (const QString& name : portNames) {
        jack_port_t* port = jack_port_by_name(m_client, name.toUtf8().constData());
        if (!port) {
            identities.append(QString());
            continue;
        }
        const QString client = RtMidiBackend::clientNameOf(name);
        // "synth:a" and "synth:b" share one lookup; an empty answer is kept too.
        if (!clientUuids.contains(client))
            clientUuids.insert(client, clientUuidText(m_client, client));
        identities.append(clientUuids.value(client) + QLatin1Char('/') +
                          uuidText(jack_port_uuid(port)));
    }
    return identities;
}
