#include "midi/RtMidiBackend.h"

#include "midi/AlsaUsbIdentity.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <jack/jack.h>
#include <thread>
#include <vector>

namespace {

std::string& ownName()
{
    static std::string name = "Quintrel Editor";
    return name;
}

void collectError(RtMidiError::Type type, const std::string& text, void* userData)
{
    auto* sink = static_cast<RtMidiBackend::ErrorSink*>(userData);
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    sink->text = text;
    sink->failed = true;
}

// libjack prints to standard error whenever a client cannot reach a server, which the port
// watcher would turn into two lines every half second; the backend logs its own line instead.
void dropJackMessage(const char*) {}

// A client of a JACK server that went away is abandoned: closing it can crash inside libjack.
bool serverGone(const RtMidiBackend::Epoch& epoch)
{
    return epoch && epoch->serverGone;
}

} // namespace

QString RtMidiBackend::ErrorSink::take()
{
    const QString reported = QString::fromStdString(text);
    text.clear();
    failed = false;
    return reported;
}

namespace {

// Where the callback of an RtMidiIn leads. It lives as long as the RtMidiIn, while the ports
// opened on it come and go; detaching waits until no callback runs, so that no message
// reaches a port that has closed. The callback's side only touches two atomics.
class InputRelay
{
public:
    static void received(double, std::vector<unsigned char>* message, void* self)
    {
        auto* relay = static_cast<InputRelay*>(self);
        // Busy first, then the handler: detach() clears the handler first, then waits while
        // busy, so a callback either sees no handler or is waited for.
        relay->m_busy.store(true);
        const MidiBackend::InputHandler* handler = relay->m_handler.load();
        if (handler && message && !message->empty())
            (*handler)(message->data(), message->size());
        if (message)
            giveBackLongBuffer(*message);
        relay->m_busy.store(false);
    }
    // RtMidi gathers a system-exclusive message in one buffer that it keeps for the next
    // message and only clears, so that whatever one message without end byte made it grow to
    // would stay taken for as long as the input is open. The buffer handed to the callback is
    // that one: past a size no controller message comes near, it is freed here (no
    // allocation; RtMidi starts the next message in an empty buffer).
    static void giveBackLongBuffer(std::vector<unsigned char>& message)
    {
        constexpr std::size_t kKeptCapacity = 64 * 1024;
        if (message.capacity() > kKeptCapacity)
            std::vector<unsigned char>().swap(message);
    }
    void attach(const MidiBackend::InputHandler* handler) { m_handler.store(handler); }
    void detach()
    {
        m_handler.store(nullptr);
        while (m_busy.load())
            std::this_thread::yield();
    }

private:
    std::atomic<const MidiBackend::InputHandler*> m_handler{nullptr};
    std::atomic<bool> m_busy{false};

    static_assert(std::atomic<const MidiBackend::InputHandler*>::is_always_lock_free,
                  "the driver's side never locks");
};

} // namespace

// One RtMidi object, a client of the MIDI system, with what its calls report and whether a
// port is open on it. Shared by the backend, which lists ports with it, and the port opened
// on it, so that whichever goes last closes the client.
struct RtMidiBackend::InClient
{
    std::unique_ptr<RtMidiIn> midi;
    ErrorSink errors;
    InputRelay relay;
    Epoch epoch;
    bool portOpen = false;
};

struct RtMidiBackend::OutClient
{
    std::unique_ptr<RtMidiOut> midi;
    ErrorSink errors;
    Epoch epoch;
    bool portOpen = false;
};

class RtMidiBackend::RtInput : public MidiBackend::Input
{
public:
    RtInput(std::shared_ptr<InClient> client, InputHandler handler)
        : m_client(std::move(client)), m_handler(std::move(handler))
    {
    }
    ~RtInput() override
    {
        m_client->relay.detach();
        m_client->portOpen = false;
        if (serverGone(m_client->epoch) || !m_client->midi)
            return;
        try {
            m_client->midi->closePort();
        } catch (const RtMidiError& error) {
            qWarning() << "MIDI input close:" << error.what();
        }
    }
    bool start(int index)
    {
        m_client->portOpen = true;
        m_client->relay.attach(&m_handler);
        m_client->errors.take();
        m_client->midi->openPort(unsigned(index), "in");
        return m_client->midi->isPortOpen() && !m_client->errors.failed;
    }

private:
    std::shared_ptr<InClient> m_client;
    InputHandler m_handler;
};

class RtMidiBackend::RtOutput : public MidiBackend::Output
{
public:
    RtOutput(std::shared_ptr<OutClient> client, std::shared_ptr<JackCycleCounter> jackCycles)
        : m_client(std::move(client)), m_jackCycles(std::move(jackCycles))
    {
        m_flushTimer.setInterval(1);
        QObject::connect(&m_flushTimer, &QTimer::timeout, &m_flushTimer, [this] { flush(); });
    }
    ~RtOutput() override
    {
        // Closing takes the port off the graph: what still waits goes out first, or never.
        if (!m_deferred.empty() && m_jackCycles && m_client->midi) {
            m_jackCycles->waitForConnections(kConnectionGraceMs);
            flush();
        }
        m_client->portOpen = false;
        if (serverGone(m_client->epoch) || !m_client->midi)
            return;
        try {
            m_client->midi->closePort();
        } catch (const RtMidiError& error) {
            qWarning() << "MIDI output close:" << error.what();
        }
    }
    bool start(int index)
    {
        m_client->portOpen = true;
        m_client->errors.take();
        m_client->midi->openPort(unsigned(index), "out");
        return m_client->midi->isPortOpen() && !m_client->errors.failed;
    }
    bool send(const unsigned char* data, std::size_t length) override
    {
        if (!m_client->midi) {
            m_lastError = QStringLiteral("the MIDI system went away");
            return false;
        }
        // A message written before a new connection is in effect can be lost: the
        // configuration request that follows every plug-in, say, or the answer that an input
        // opened after this output would miss. It waits for that on a timer, not here: this
        // runs on the GUI thread, which a stalled server would otherwise hold up.
        if (m_deferred.empty() &&
            !(m_jackCycles && m_jackCycles->connectionPending(kConnectionGraceMs)))
            return write(data, length);
        m_deferred.emplace_back(data, data + length);
        m_flushTimer.start();
        return true;
    }
    QString lastError() const override { return m_lastError; }

private:
    // Past this a connection is taken to carry data whether or not the cycles showed it.
    static constexpr int kConnectionGraceMs = 250;

    bool write(const unsigned char* data, std::size_t length)
    {
        m_client->errors.take();
        try {
            m_client->midi->sendMessage(data, length);
        } catch (const RtMidiError& error) {
            m_lastError = QString::fromStdString(error.getMessage());
            return false;
        }
        if (m_client->errors.failed) {
            m_lastError = m_client->errors.take();
            return false;
        }
        return true;
    }

    void flush()
    {
        if (m_jackCycles && m_jackCycles->connectionPending(kConnectionGraceMs))
            return;
        m_flushTimer.stop();
        std::vector<std::vector<unsigned char>> deferred;
        deferred.swap(m_deferred);
        for (const std::vector<unsigned char>& message : deferred) {
            if (!m_client->midi || !write(message.data(), message.size()))
                qWarning() << "MIDI output: a message written while the connection was made "
                              "failed:"
                           << m_lastError;
        }
    }

    std::shared_ptr<OutClient> m_client;
    std::shared_ptr<JackCycleCounter> m_jackCycles;
    QString m_lastError;
    std::vector<std::vector<unsigned char>> m_deferred;
    QTimer m_flushTimer;
};

// Lists the ports for a watch on a worker thread, through MIDI clients of its own that it
// opens on its first call, so that it never shares a client with the thread that opens ports.
// On JACK one plain libjack client lists both directions and asks for the identities.
class RtMidiBackend::WatchLister : public MidiBackend::PortLister
{
public:
    explicit WatchLister(RtMidi::Api api) : m_api(api) {}
    ~WatchLister() override
    {
        // A client of a server that went away is abandoned, as the backend's own are.
        if (m_jack && serverGone(m_jack->epoch())) {
            (void)m_in.release();
            (void)m_out.release();
        }
    }
    QMap<int, Port> inputPorts() override { return list(JackPortIsOutput); }
    QMap<int, Port> outputPorts() override { return list(JackPortIsInput); }

private:
    QMap<int, Port> list(unsigned long jackFlags)
    {
        if (m_api == RtMidi::UNIX_JACK)
            return listJack(jackFlags);
        return listAlsa(jackFlags == JackPortIsOutput);
    }

    QMap<int, Port> listJack(unsigned long flags)
    {
        if (!m_jack) {
            m_jack = std::make_unique<JackCycleCounter>();
        }
        m_jack->serverWasLost();
        QStringList names;
        for (const QString& name : m_jack->midiPortNames(flags)) {
            if (!clientNameOf(name).startsWith(ownClientName()))
                names.append(name);
        }
        return indexed(names, m_jack->portIdentities(names));
    }

    QMap<int, Port> listAlsa(bool readable)
    {
        try {
            RtMidi* lister = readable ? static_cast<RtMidi*>(alsaIn()) : alsaOut();
            QStringList names;
            for (const auto& port : foreignPorts(*lister))
                names.append(port.second);
            return indexed(names, alsaIdentities(names));
        } catch (const RtMidiError& error) {
            const QString fault = QString::fromStdString(error.getMessage());
            if (fault != m_reportedFault)
                qWarning() << "MIDI ports cannot be listed:" << fault;
            m_reportedFault = fault;
            return {};
        }
    }

    RtMidiIn* alsaIn()
    {
        if (!m_in) {
            m_in = std::make_unique<RtMidiIn>(m_api, ownName());
            m_in->setErrorCallback(collectError, &m_errors);
        }
        return m_in.get();
    }

    RtMidiOut* alsaOut()
    {
        if (!m_out) {
            m_out = std::make_unique<RtMidiOut>(m_api, ownName());
            m_out->setErrorCallback(collectError, &m_errors);
        }
        return m_out.get();
    }

    static QMap<int, Port> indexed(const QStringList& names, const QStringList& identities)
    {
        QMap<int, Port> ports;
        for (int i = 0; i < names.size(); ++i)
            ports.insert(i, {names.at(i), identities.value(i)});
        return ports;
    }

    RtMidi::Api m_api;
    std::unique_ptr<JackCycleCounter> m_jack;
    std::unique_ptr<RtMidiIn> m_in;
    std::unique_ptr<RtMidiOut> m_out;
    ErrorSink m_errors;
    QString m_reportedFault;
};

RtMidiBackend::RtMidiBackend(const QString& api) : m_api(chooseApi(api))
{
    if (m_api == RtMidi::UNIX_JACK) {
        jack_set_error_function(dropJackMessage);
        jack_set_info_function(dropJackMessage);
        m_jackCycles = std::make_shared<JackCycleCounter>();
        // Connected before the listers, so that it notices when their server goes away.
        m_jackCycles->serverWasLost();
    }
    createListers();
    qInfo() << "MIDI system:" << apiName();
}

std::shared_ptr<RtMidiBackend::InClient> RtMidiBackend::newInClient()
{
    auto client = std::make_shared<InClient>();
    client->epoch = currentEpoch();
    client->midi = std::make_unique<RtMidiIn>(m_api, ownName());
    client->midi->setErrorCallback(collectError, &client->errors);
    client->midi->ignoreTypes(false, true, true);
    client->midi->setCallback(&InputRelay::received, &client->relay);
    return client;
}

std::shared_ptr<RtMidiBackend::OutClient> RtMidiBackend::newOutClient()
{
    auto client = std::make_shared<OutClient>();
    client->epoch = currentEpoch();
    client->midi = std::make_unique<RtMidiOut>(m_api, ownName());
    client->midi->setErrorCallback(collectError, &client->errors);
    return client;
}

void RtMidiBackend::createListers()
{
    m_inLister.reset();
    m_outLister.reset();
    try {
        m_inLister = newInClient();
        m_outLister = newOutClient();
    } catch (const RtMidiError& error) {
        // No MIDI system: the lists stay empty and every open fails.
        m_inLister.reset();
        m_outLister.reset();
        reportListingFault(QString::fromStdString(error.getMessage()));
    }
}

// Only on JACK: there a client costs tens of milliseconds, while an ALSA sequencer client
// costs next to nothing, and an ALSA input's own thread reads the sequencer handle that the
// listing would use at the same time.
std::shared_ptr<RtMidiBackend::InClient> RtMidiBackend::clientForInput()
{
    // A server that went away since the last listing takes its listers with it.
    jackServerReachable();
    if (m_jackCycles && m_inLister && m_inLister->midi && !m_inLister->portOpen)
        return m_inLister;
    return newInClient();
}

std::shared_ptr<RtMidiBackend::OutClient> RtMidiBackend::clientForOutput()
{
    jackServerReachable();
    if (m_jackCycles && m_outLister && m_outLister->midi && !m_outLister->portOpen)
        return m_outLister;
    return newOutClient();
}

bool RtMidiBackend::jackServerReachable()
{
    if (!m_jackCycles)
        return true;
    if (m_jackCycles->serverWasLost()) {
        qWarning() << "the JACK server went away; MIDI ports are listed anew";
        abandonListers();
        createListers();
    }
    // Without a server the listers would try (and fail) to reach one at every call.
    const bool reachable = m_jackCycles->isConnected();
    if (!reachable && m_jackWasReachable)
        qWarning() << "no JACK server to list MIDI ports on";
    m_jackWasReachable = reachable;
    return reachable;
}

RtMidiBackend::~RtMidiBackend()
{
    if (m_inLister && serverGone(m_inLister->epoch))
        abandonListers();
}

RtMidiBackend::Epoch RtMidiBackend::currentEpoch() const
{
    return m_jackCycles ? m_jackCycles->epoch() : Epoch();
}

void RtMidiBackend::abandonListers()
{
    // A port still open on a lister holds it, without its RtMidi object.
    if (m_inLister)
        (void)m_inLister->midi.release();
    if (m_outLister)
        (void)m_outLister->midi.release();
    m_inLister.reset();
    m_outLister.reset();
}

RtMidi::Api RtMidiBackend::chooseApi(const QString& api)
{
    if (api == QLatin1String("alsa"))
        return RtMidi::LINUX_ALSA;
    if (api == QLatin1String("jack"))
        return RtMidi::UNIX_JACK;
    if (api != QLatin1String("auto"))
        qWarning() << "Midi/Api" << api << "is unknown; choosing the MIDI system by itself";
    // Without the sequencer device ALSA cannot work; don't let alsa-lib complain about it.
    if (!QFile::exists(QStringLiteral("/dev/snd/seq")))
        return RtMidi::UNIX_JACK;
    try {
        RtMidiIn probe(RtMidi::LINUX_ALSA, ownName());
        return RtMidi::LINUX_ALSA;
    } catch (const RtMidiError&) {
        return RtMidi::UNIX_JACK;
    }
}

QString RtMidiBackend::apiName() const
{
    return m_api == RtMidi::LINUX_ALSA ? QStringLiteral("alsa") : QStringLiteral("jack");
}

QString RtMidiBackend::ownClientName()
{
    return QString::fromStdString(ownName());
}

void RtMidiBackend::setOwnClientName(const QString& name)
{
    ownName() = name.toStdString();
}

QMap<int, MidiBackend::Port> RtMidiBackend::inputPorts()
{
    if (!jackServerReachable())
        return {};
    if (!m_inLister)
        return {};
    return listPorts(*m_inLister->midi, m_inLister->errors);
}

QMap<int, MidiBackend::Port> RtMidiBackend::outputPorts()
{
    if (!jackServerReachable())
        return {};
    if (!m_outLister)
        return {};
    return listPorts(*m_outLister->midi, m_outLister->errors);
}

QMap<int, QString> RtMidiBackend::inputPortNames()
{
    if (!jackServerReachable() || !m_inLister)
        return {};
    return listNames(*m_inLister->midi, m_inLister->errors);
}

QMap<int, QString> RtMidiBackend::outputPortNames()
{
    if (!jackServerReachable() || !m_outLister)
        return {};
    return listNames(*m_outLister->midi, m_outLister->errors);
}

std::unique_ptr<MidiBackend::PortLister> RtMidiBackend::newPortLister()
{
    return std::make_unique<WatchLister>(m_api);
}

QList<QPair<unsigned, QString>> RtMidiBackend::foreignPorts(RtMidi& midi)
{
    QList<QPair<unsigned, QString>> ports;
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        const QString name = QString::fromStdString(midi.getPortName(i));
        // A port that vanished between the count and the name comes back empty.
        if (!name.isEmpty() && !clientNameOf(name).startsWith(ownClientName()))
            ports.append({i, name});
    }
    return ports;
}

QStringList RtMidiBackend::identitiesOf(const QStringList& portNames)
{
    if (m_jackCycles)
        return m_jackCycles->portIdentities(portNames);
    return alsaIdentities(portNames);
}

QStringList RtMidiBackend::alsaIdentities(const QStringList& portNames)
{
    // ALSA names end in the sequencer's "client:port" numbers, which a new registration of
    // the port may change; a USB device's client keeps them across a replug, its USB
    // address does not.
    static const QRegularExpression numbers(QStringLiteral(" ((\\d+):\\d+)$"));
    QStringList identities;
    for (const QString& name : portNames) {
        const QRegularExpressionMatch match = numbers.match(name);
        const QString usb = AlsaUsbIdentity::ofClient(match.captured(2).toInt());
        identities.append(usb.isEmpty() ? match.captured(1) : match.captured(1) + ' ' + usb);
    }
    return identities;
}

QMap<int, MidiBackend::Port> RtMidiBackend::listPorts(RtMidi& lister, ErrorSink& sink)
{
    const QMap<int, QString> names = listNames(lister, sink);
    const QStringList identities = identitiesOf(names.values());
    QMap<int, Port> ports;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        ports.insert(it.key(), {it.value(), identities.value(it.key())});
    return ports;
}

QMap<int, QString> RtMidiBackend::listNames(RtMidi& lister, ErrorSink& sink)
{
    QMap<int, QString> names;
    try {
        for (const auto& port : foreignPorts(lister))
            names.insert(names.size(), port.second);
    } catch (const RtMidiError& error) {
        sink.text = error.getMessage();
        sink.failed = true;
    }
    // The ports are listed every half second; say it once until the fault changes.
    const QString fault = sink.failed ? sink.take() : QString();
    if (!fault.isEmpty() && fault != sink.reportedFault)
        reportListingFault(fault);
    sink.reportedFault = fault;
    return names;
}

void RtMidiBackend::reportListingFault(const QString& reason)
{
    qWarning() << "MIDI ports cannot be listed:" << reason;
}

int RtMidiBackend::resolvePort(RtMidi& port, ErrorSink& sink, int index,
                               const QString& expectedClient)
{
    const QList<QPair<unsigned, QString>> foreign = foreignPorts(port);
    if (sink.failed) {
        fail(sink.take());
        return -1;
    }
    if (index < 0 || index >= foreign.size()) {
        fail(QStringLiteral("no MIDI port %1").arg(index));
        return -1;
    }
    const QString name = foreign.at(index).second;
    if (!expectedClient.isEmpty() && clientNameOf(name) != expectedClient) {
        fail(QStringLiteral("MIDI port %1 is \"%2\", not \"%3\"")
                 .arg(index)
                 .arg(name, expectedClient));
        return -1;
    }
    return int(foreign.at(index).first);
}

std::unique_ptr<MidiBackend::Input>
RtMidiBackend::openInput(int index, const QString& expectedClient, InputHandler handler)
{
    try {
        const std::shared_ptr<InClient> client = clientForInput();
        client->errors.take();
        const int port = resolvePort(*client->midi, client->errors, index, expectedClient);
        if (port < 0)
            return nullptr;
        auto input = std::make_unique<RtInput>(client, std::move(handler));
        if (!input->start(port)) {
            fail(client->errors.take());
            return nullptr;
        }
        noteConnection();
        return input;
    } catch (const RtMidiError& error) {
        fail(QString::fromStdString(error.getMessage()));
        return nullptr;
    }
}

std::unique_ptr<MidiBackend::Output> RtMidiBackend::openOutput(int index,
                                                               const QString& expectedClient)
{
    try {
        const std::shared_ptr<OutClient> client = clientForOutput();
        client->errors.take();
        const int port = resolvePort(*client->midi, client->errors, index, expectedClient);
        if (port < 0)
            return nullptr;
        auto output = std::make_unique<RtOutput>(client, m_jackCycles);
        if (!output->start(port)) {
            fail(client->errors.take());
            return nullptr;
        }
        noteConnection();
        return output;
    } catch (const RtMidiError& error) {
        fail(QString::fromStdString(error.getMessage()));
        return nullptr;
    }
}

QString RtMidiBackend::lastError() const
{
    return m_lastError;
}

void RtMidiBackend::noteConnection()
{
    // JACK puts a new connection into effect at a cycle boundary. The outputs wait for it
    // before they write, once for an input and an output opened one after the other.
    if (m_jackCycles)
        m_jackCycles->noteConnection();
}

void RtMidiBackend::fail(const QString& reason)
{
    m_lastError = reason;
}
