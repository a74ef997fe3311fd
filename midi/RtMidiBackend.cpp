#include "midi/RtMidiBackend.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <jack/jack.h>

namespace {

const char* const kOwnClientName = "Quintrel Editor";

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

class RtMidiBackend::RtInput : public MidiBackend::Input
{
public:
    RtInput(std::unique_ptr<RtMidiIn> in, std::unique_ptr<ErrorSink> sink, InputHandler handler,
            Epoch epoch)
        : m_sink(std::move(sink)), m_handler(std::move(handler)), m_epoch(std::move(epoch)),
          m_in(std::move(in))
    {
    }
    ~RtInput() override
    {
        if (serverGone(m_epoch)) {
            (void)m_in.release();
            return;
        }
        try {
            m_in->closePort();
        } catch (const RtMidiError& error) {
            qWarning() << "MIDI input close:" << error.what();
        }
    }
    bool start(int index)
    {
        m_in->ignoreTypes(false, true, true);
        m_in->setCallback(&RtInput::received, this);
        m_in->openPort(unsigned(index), "in");
        return m_in->isPortOpen() && !m_sink->failed;
    }
    ErrorSink& sink() { return *m_sink; }

private:
    // Runs on ALSA's input thread or inside JACK's process callback: hand the bytes on, no more.
    static void received(double, std::vector<unsigned char>* message, void* self)
    {
        auto* input = static_cast<RtInput*>(self);
        if (message && !message->empty())
            input->m_handler(message->data(), message->size());
    }

    std::unique_ptr<ErrorSink> m_sink;
    InputHandler m_handler;
    Epoch m_epoch;
    std::unique_ptr<RtMidiIn> m_in;
};

class RtMidiBackend::RtOutput : public MidiBackend::Output
{
public:
    RtOutput(std::unique_ptr<RtMidiOut> out, std::unique_ptr<ErrorSink> sink, Epoch epoch)
        : m_sink(std::move(sink)), m_epoch(std::move(epoch)), m_out(std::move(out))
    {
    }
    ~RtOutput() override
    {
        if (serverGone(m_epoch)) {
            (void)m_out.release();
            return;
        }
        try {
            m_out->closePort();
        } catch (const RtMidiError& error) {
            qWarning() << "MIDI output close:" << error.what();
        }
    }
    bool send(const unsigned char* data, std::size_t length) override
    {
        try {
            m_out->sendMessage(data, length);
        } catch (const RtMidiError& error) {
            m_lastError = QString::fromStdString(error.getMessage());
            return false;
        }
        if (m_sink->failed) {
            m_lastError = m_sink->take();
            return false;
        }
        return true;
    }
    QString lastError() const override { return m_lastError; }

private:
    std::unique_ptr<ErrorSink> m_sink;
    Epoch m_epoch;
    std::unique_ptr<RtMidiOut> m_out;
    QString m_lastError;
};

RtMidiBackend::RtMidiBackend(const QString& api) : m_api(chooseApi(api))
{
    if (m_api == RtMidi::UNIX_JACK) {
        jack_set_error_function(dropJackMessage);
        jack_set_info_function(dropJackMessage);
        m_jackCycles = std::make_unique<JackCycleCounter>();
        // Connected before the listers, so that it notices when their server goes away.
        m_jackCycles->serverWasLost();
    }
    createListers();
    qInfo() << "MIDI system:" << apiName();
}

void RtMidiBackend::createListers()
{
    m_inLister.reset();
    m_outLister.reset();
    m_listerEpoch = currentEpoch();
    m_inListerErrors = ErrorSink();
    m_outListerErrors = ErrorSink();
    try {
        m_inLister = std::make_unique<RtMidiIn>(m_api, kOwnClientName);
        m_inLister->setErrorCallback(collectError, &m_inListerErrors);
        m_outLister = std::make_unique<RtMidiOut>(m_api, kOwnClientName);
        m_outLister->setErrorCallback(collectError, &m_outListerErrors);
    } catch (const RtMidiError& error) {
        // No MIDI system: the lists stay empty and every open fails.
        m_inLister.reset();
        m_outLister.reset();
        reportListingFault(QString::fromStdString(error.getMessage()));
    }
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
    if (serverGone(m_listerEpoch))
        abandonListers();
}

RtMidiBackend::Epoch RtMidiBackend::currentEpoch() const
{
    return m_jackCycles ? m_jackCycles->epoch() : Epoch();
}

void RtMidiBackend::abandonListers()
{
    (void)m_inLister.release();
    (void)m_outLister.release();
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
        RtMidiIn probe(RtMidi::LINUX_ALSA, kOwnClientName);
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
    return QString::fromLatin1(kOwnClientName);
}

QMap<int, MidiBackend::Port> RtMidiBackend::inputPorts()
{
    if (!jackServerReachable())
        return {};
    if (!m_inLister)
        return {};
    return listPorts(*m_inLister, m_inListerErrors);
}

QMap<int, MidiBackend::Port> RtMidiBackend::outputPorts()
{
    if (!jackServerReachable())
        return {};
    if (!m_outLister)
        return {};
    return listPorts(*m_outLister, m_outListerErrors);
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
    // ALSA names end in the sequencer's "client:port" numbers, which a new registration of
    // the port may change.
    static const QRegularExpression numbers(QStringLiteral(" (\\d+:\\d+)$"));
    QStringList identities;
    for (const QString& name : portNames)
        identities.append(numbers.match(name).captured(1));
    return identities;
}

QMap<int, MidiBackend::Port> RtMidiBackend::listPorts(RtMidi& lister, ErrorSink& sink)
{
    QMap<int, Port> ports;
    try {
        QStringList names;
        for (const auto& port : foreignPorts(lister))
            names.append(port.second);
        const QStringList identities = identitiesOf(names);
        for (int i = 0; i < names.size(); ++i)
            ports.insert(i, {names.at(i), identities.value(i)});
    } catch (const RtMidiError& error) {
        sink.text = error.getMessage();
        sink.failed = true;
    }
    // The watcher lists the ports every half second; say it once until the fault changes.
    const QString fault = sink.failed ? sink.take() : QString();
    if (!fault.isEmpty() && fault != sink.reportedFault)
        reportListingFault(fault);
    sink.reportedFault = fault;
    return ports;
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
        auto sink = std::make_unique<ErrorSink>();
        auto in = std::make_unique<RtMidiIn>(m_api, kOwnClientName);
        in->setErrorCallback(collectError, sink.get());
        const int port = resolvePort(*in, *sink, index, expectedClient);
        if (port < 0)
            return nullptr;
        auto input = std::make_unique<RtInput>(std::move(in), std::move(sink), std::move(handler),
                                               currentEpoch());
        if (!input->start(port)) {
            fail(input->sink().take());
            return nullptr;
        }
        waitUntilConnected();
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
        auto sink = std::make_unique<ErrorSink>();
        auto out = std::make_unique<RtMidiOut>(m_api, kOwnClientName);
        out->setErrorCallback(collectError, sink.get());
        const int port = resolvePort(*out, *sink, index, expectedClient);
        if (port < 0)
            return nullptr;
        out->openPort(unsigned(port), "out");
        if (!out->isPortOpen() || sink->failed) {
            fail(sink->take());
            return nullptr;
        }
        waitUntilConnected();
        return std::make_unique<RtOutput>(std::move(out), std::move(sink), currentEpoch());
    } catch (const RtMidiError& error) {
        fail(QString::fromStdString(error.getMessage()));
        return nullptr;
    }
}

QString RtMidiBackend::lastError() const
{
    return m_lastError;
}

void RtMidiBackend::waitUntilConnected()
{
    // JACK puts a new connection into effect at a cycle boundary: a message written at once
    // can be lost, and with it the configuration request that follows every plug-in. Two
    // whole cycles later the connection carries data.
    const int cycles = 2;
    const int timeoutMs = 250;
    if (m_jackCycles && !m_jackCycles->waitCycles(cycles, timeoutMs))
        qWarning() << "JACK cycles did not advance; the new MIDI connection may drop a message";
}

void RtMidiBackend::fail(const QString& reason)
{
    m_lastError = reason;
}
