/*
 * Plays the MIDI system in memory: port lists are set by the caller, messages are handed to open
 * inputs with deliver(), and what outputs send is recorded for sentMessages(). Opening passes
 * through mayOpen(), and the port object it yields reports its own closing to the backend from its
 * destructor. One mutex guards the shared lists, counters and failure switches, so a port has to
 * be destroyed before its backend.
 */
#include "midi/FakeMidiBackend.h"

class FakeMidiBackend::FakeInput : public MidiBackend::Input
{
public:
    FakeInput(FakeMidiBackend& backend, InputHandler handler)
        : m_backend(backend), m_handler(std::move(handler))
    {
    }
    ~FakeInput() override
    {
        // Waits for a deliver() under way on another thread, so the handler is not called once the
        // destructor has returned.
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        m_backend.m_inputs.removeOne(this);
    }
    void receive(const QByteArray& message) const
    {
        m_handler(reinterpret_cast<const unsigned char*>(message.constData()),
                  std::size_t(message.size()));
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
        // Balances the increment in openOutput(); the constructor itself counts nothing.
        --m_backend.m_openOutputs;
    }
    bool send(const unsigned char* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_backend.m_mutex);
        // A refused send leaves no record and does not touch the last error text.
        if (m_backend.m_sendFails)
            return false;
        // Copies the bytes, so the caller may reuse its buffer after the call.
        m_backend.m_sent.append(QByteArray(reinterpret_cast<const char*>(data), int(length)));
        return true;
    }

private:
    FakeMidiBackend& m_backend;
};

FakeMidiBackend::~FakeMidiBackend() = default;

void FakeMidiBackend::setInputPorts(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Affects later listings and opens only; inputs already open stay open and still receive.
    m_inputPorts = names;
}

void FakeMidiBackend::setOutputPorts(const QStringList& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputPorts = names;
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

void FakeMidiBackend::deliver(const QByteArray& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handlers run on the calling thread with the mutex held, and it is not recursive: a handler
    // that calls back into this backend or destroys one of its ports would deadlock. With no input
    // open the message is dropped.
    for (const FakeInput* input : qAsConst(m_inputs))
        input->receive(message);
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

// The list position becomes the port index, so two ports of the same name stay separate entries.
static QMap<int, QString> indexed(const QStringList& names)
{
    QMap<int, QString> ports;
    for (int i = 0; i < names.size(); ++i)
        ports.insert(i, names.at(i));
    return ports;
}

QMap<int, QString> FakeMidiBackend::inputPortNames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return indexed(m_inputPorts);
}

QMap<int, QString> FakeMidiBackend::outputPortNames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return indexed(m_outputPorts);
}

// Expects the caller to hold the mutex. The checks run in order and the first that fails sets the
// error text: with two ports, index 2 gives "no port 2". An empty expectedClient accepts whichever
// client owns the port.
bool FakeMidiBackend::mayOpen(const QStringList& ports, int index, const QString& expectedClient)
{
    if (m_openFails) {
        m_lastError = QStringLiteral("port is busy");
        return false;
    }
    if (index < 0 || index >= ports.size()) {
        m_lastError = QStringLiteral("no port %1").arg(index);
        return false;
    }
    if (!expectedClient.isEmpty() && clientNameOf(ports.at(index)) != expectedClient) {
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
    // The list keeps a plain pointer while the caller owns the input; the input's destructor takes
    // it out again.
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
    // Counts successful opens and never falls, unlike m_openOutputs, which drops when an output is
    // destroyed.
    ++m_outputOpenCount;
    ++m_openOutputs;
    return std::make_unique<FakeOutput>(*this);
}

QString FakeMidiBackend::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keeps the text of the last refused open, even after a later one succeeds.
    return m_lastError;
}
