/*
 * Plays a MIDI system in memory, where the ports, the open connections and the sent messages
 * belong to the backend. The inputs, outputs and listers it hands out work through a reference to
 * it, so it must outlive them. A message goes from an output's send() into the record, and a
 * prepared answer comes back through deliver() to the handlers of the open inputs. m_mutex guards
 * this state and is not recursive, so it has to be released before calling anything that locks it
 * again. A second mutex serves only the stalling of listings.
 */
#include "support/FakeMidiBackend.h"

#include <algorithm>

class FakeMidiBackend::FakeInput : public MidiBackend::Input
{
public:
    FakeInput(FakeMidiBackend& backend, InputHandler handler)
        : m_backend(backend), m_handler(std::move(handler))
    {
    }
    // Leaves the list under the lock, so a deliver() on another thread is either done with this
    // input or no longer finds it. An input destroyed inside a handler would deadlock, as
    // deliver() holds the same mutex.
    ~FakeInput() override
    {
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        m_backend.m_inputs.removeOne(this);
    }
    // Passes a pointer into the shared driver buffer, not a copy. A handler that needs the bytes
    // later must copy them, because the next deliver() or reuseDriverBuffer() overwrites them.
    void receive(const std::vector<unsigned char>& buffer) const
    {
        m_handler(buffer.data(), buffer.size());
    }

private:
    FakeMidiBackend& m_backend;
    InputHandler m_handler;
};

class FakeMidiBackend::FakeOutput : public MidiBackend::Output
{
public:
    explicit FakeOutput(FakeMidiBackend& backend) : m_backend(backend) {}
    ~FakeOutput() override
    {
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        --m_backend.m_openOutputs;
    }
    // Copies the prepared answer and callback under the lock but uses them after releasing it,
    // since deliver() takes the same mutex and the callback may call the backend too. A failing
    // send returns before the record, so it leaves no message and brings no answer.
    bool send(const unsigned char* data, std::size_t length) override
    {
        const QByteArray sent(reinterpret_cast<const char*>(data), int(length));
        QByteArray answer;
        std::function<void(const QByteArray&)> onSend;
        {
            std::lock_guard<std::mutex> lock(m_backend.m_mutex);
            if (m_backend.m_sendFails)
                return false;
            m_backend.m_sent.append(sent);
            answer = m_backend.m_answerOnSend;
            onSend = m_backend.m_onSend;
        }
        if (!answer.isEmpty())
            m_backend.deliver(answer);
        if (onSend)
            onSend(sent);
        return true;
    }

private:
    FakeMidiBackend& m_backend;
};

class FakeMidiBackend::FakeLister : public MidiBackend::PortLister
{
public:
    explicit FakeLister(FakeMidiBackend& backend) : m_backend(backend) {}
    QMap<int, Port> inputPorts() override { return m_backend.inputPorts(); }
    QMap<int, Port> outputPorts() override { return m_backend.outputPorts(); }

private:
    FakeMidiBackend& m_backend;
};

FakeMidiBackend::~FakeMidiBackend() = default;

void FakeMidiBackend::setListedOnAThread(bool onAThread)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listedOnAThread = onAThread;
}

void FakeMidiBackend::setListingStalled(bool stalled)
{
    {
        std::lock_guard<std::mutex> lock(m_stallMutex);
        m_listingStalled = stalled;
    }
    // Wakes all waiters, since several threads may be held in a listing at once.
    m_stallEnded.notify_all();
}

void FakeMidiBackend::waitWhileStalled()
{
    std::unique_lock<std::mutex> lock(m_stallMutex);
    // The condition is checked again on each wake-up, so a spurious one does not end the stall;
    // without a stall this returns at once.
    m_stallEnded.wait(lock, [this] { return !m_listingStalled; });
}

std::unique_ptr<MidiBackend::PortLister> FakeMidiBackend::newPortLister()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_listedOnAThread)
        return nullptr;
    return std::make_unique<FakeLister>(*this);
}

// Callers hold m_mutex. Inputs and outputs draw on the same counter, so no identity is given
// twice.
QString FakeMidiBackend::newIdentity()
{
    return QString::number(++m_identitiesGiven);
}

// Looks names up only in the list being replaced. With A as 1 and B as 2 before, the names B and C
// give B its 2 and C a new 3; if A returns in a later call, it gets a new identity, as it was
// dropped in between.
QList<MidiBackend::Port> FakeMidiBackend::withIdentities(const QList<Port>& before,
                                                         const QStringList& names)
{
    QList<Port> ports;
    for (const QString& name : names) {
        auto known = std::find_if(before.cbegin(), before.cend(),
                                  [&name](const Port& port) { return port.name == name; });
        ports.append({name, known != before.cend() ? known->identity : newIdentity()});
    }
    return ports;
}

void FakeMidiBackend::setInputPorts(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inputPorts = withIdentities(m_inputPorts, names);
}

void FakeMidiBackend::setOutputPorts(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputPorts = withIdentities(m_outputPorts, names);
}

void FakeMidiBackend::replugClient(const QString& client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (QList<Port>* ports : {&m_inputPorts, &m_outputPorts}) {
        for (Port& port : *ports) {
            if (clientNameOf(port.name) == client)
                port.identity = newIdentity();
        }
    }
}

void FakeMidiBackend::setOpenFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFails = fails;
}

void FakeMidiBackend::setSendFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sendFails = fails;
}

void FakeMidiBackend::setAnswerOnSend(const QByteArray& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answerOnSend = answer;
}

void FakeMidiBackend::setOnSend(std::function<void(const QByteArray& sent)> onSend)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onSend = std::move(onSend);
}

// Handlers run while m_mutex is held, so they must not call back into this backend. The message is
// copied into the driver buffer first, and each input sees that same memory.
void FakeMidiBackend::deliver(const QByteArray& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.constData());
    m_driverBuffer.assign(bytes, bytes + message.size());
    for (const FakeInput* input : qAsConst(m_inputs))
        input->receive(m_driverBuffer);
}

// Overwrites without resizing, so a pointer kept from the last deliver() now shows the fill bytes.
// After a three-byte message the result is three fill bytes; before any message it is empty.
QByteArray FakeMidiBackend::reuseDriverBuffer(char fill)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fill(m_driverBuffer.begin(), m_driverBuffer.end(), static_cast<unsigned char>(fill));
    return QByteArray(reinterpret_cast<const char*>(m_driverBuffer.data()),
                      int(m_driverBuffer.size()));
}

QList<QByteArray> FakeMidiBackend::sentMessages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void FakeMidiBackend::clearSentMessages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

int FakeMidiBackend::inputOpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputOpenCount;
}

int FakeMidiBackend::outputOpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputOpenCount;
}

int FakeMidiBackend::openInputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputs.size();
}

int FakeMidiBackend::openOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openOutputs;
}

// Keys are list positions, the same numbers that openInput() and openOutput() take: two ports get
// 0 and 1.
static QMap<int, MidiBackend::Port> indexed(const QList<MidiBackend::Port>& list)
{
    QMap<int, MidiBackend::Port> ports;
    for (int i = 0; i < list.size(); ++i)
        ports.insert(i, list.at(i));
    return ports;
}

QMap<int, MidiBackend::Port> FakeMidiBackend::inputPorts()
{
    // Waits before taking m_mutex; otherwise a stalled listing would also block sends, opens and
    // the test's own setters.
    waitWhileStalled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return indexed(m_inputPorts);
}

QMap<int, MidiBackend::Port> FakeMidiBackend::outputPorts()
{
    waitWhileStalled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return indexed(m_outputPorts);
}

// Expects m_mutex to be held. An empty expectedClient accepts any port, while a given one catches
// an index that now belongs to another client. m_lastError changes only on a refusal, so a later
// success leaves the old text in place.
bool FakeMidiBackend::mayOpen(const QList<Port>& ports, int index, const QString& expectedClient)
{
    if (m_openFails) {
        m_lastError = QStringLiteral("port is busy");
        return false;
    }
    if (index < 0 || index >= ports.size()) {
        m_lastError = QStringLiteral("no port %1").arg(index);
        return false;
    }
    if (!expectedClient.isEmpty() && clientNameOf(ports.at(index).name) != expectedClient) {
        m_lastError = QStringLiteral("port %1 is not %2").arg(index).arg(expectedClient);
        return false;
    }
    return true;
}

std::unique_ptr<MidiBackend::Input>
FakeMidiBackend::openInput(int index, const QString& expectedClient, InputHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!mayOpen(m_inputPorts, index, expectedClient))
        return nullptr;
    auto input = std::make_unique<FakeInput>(*this, std::move(handler));
    // The list holds a plain pointer while the caller owns the input; the input's destructor takes
    // it off again.
    m_inputs.append(input.get());
    ++m_inputOpenCount;
    return input;
}

std::unique_ptr<MidiBackend::Output> FakeMidiBackend::openOutput(int index,
                                                                 const QString& expectedClient)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!mayOpen(m_outputPorts, index, expectedClient))
        return nullptr;
    // This count only grows, whereas m_openOutputs falls again when the output is destroyed.
    ++m_outputOpenCount;
    ++m_openOutputs;
    return std::make_unique<FakeOutput>(*this);
}

QString FakeMidiBackend::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}
