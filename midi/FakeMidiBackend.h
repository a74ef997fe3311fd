#pragma once

#include "midi/MidiBackend.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <mutex>

/// A MIDI system in memory for tests: port lists set by the test, messages written to any
/// output recorded, messages "received" on every open input when the test calls deliver().
class FakeMidiBackend : public MidiBackend
{
public:
    FakeMidiBackend() = default;
    ~FakeMidiBackend() override;

    void setInputPorts(const QStringList& names);
    void setOutputPorts(const QStringList& names);
    /// Makes every later open fail (a port held by another program).
    void setOpenFails(bool fails);
    /// Makes every later send fail.
    void setSendFails(bool fails);

    /// Hands a message to every open input, on the calling thread.
    void deliver(const QByteArray& message);

    /// Every message written to an output, in order.
    QList<QByteArray> sentMessages() const;
    void clearSentMessages();
    int inputOpenCount() const;
    int outputOpenCount() const;
    int openInputs() const;
    int openOutputs() const;

    QMap<int, QString> inputPortNames() override;
    QMap<int, QString> outputPortNames() override;
    std::unique_ptr<Input> openInput(int index, const QString& expectedClient,
                                     InputHandler handler) override;
    std::unique_ptr<Output> openOutput(int index, const QString& expectedClient) override;
    QString lastError() const override;

private:
    class FakeInput;
    class FakeOutput;
    bool mayOpen(const QStringList& ports, int index, const QString& expectedClient);

    mutable std::mutex m_mutex;
    QStringList m_inputPorts;
    QStringList m_outputPorts;
    bool m_openFails = false;
    bool m_sendFails = false;
    QList<FakeInput*> m_inputs;
    int m_openOutputs = 0;
    QList<QByteArray> m_sent;
    int m_inputOpenCount = 0;
    int m_outputOpenCount = 0;
    QString m_lastError;
};
