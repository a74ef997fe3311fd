#pragma once

#include "midi/MidiBackend.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

/// A MIDI system in memory for tests: port lists set by the test, messages written to any
/// output recorded, messages "received" on every open input when the test calls deliver().
/// Each port gets an identity when it first appears; replugClient() gives a client's ports new
/// ones under the same names.
class FakeMidiBackend : public MidiBackend
{
public:
    FakeMidiBackend() = default;
    ~FakeMidiBackend() override;

    /// Names that were listed before keep their identity; new names get a new one.
    void setInputPorts(const QStringList& names);
    void setOutputPorts(const QStringList& names);
    /// Every port of `client` goes and comes back under its name, with a new identity.
    void replugClient(const QString& client);
    /// Makes every later open fail (a port held by another program).
    void setOpenFails(bool fails);
    /// Makes every later send fail.
    void setSendFails(bool fails);
    /// Has every later send deliver `answer` to the open inputs before it returns, as a
    /// controller whose answer is back before the write call is (none when empty).
    void setAnswerOnSend(const QByteArray& answer);
    /// Has every later send call `onSend` with the message written, after it is recorded and
    /// before the send returns, so that a test may deliver() answers of its choice then
    /// (none when empty).
    void setOnSend(std::function<void(const QByteArray& sent)> onSend);

    /// Offers a lister for a watch on another thread (newPortLister), as a real backend does;
    /// off until called, so that a watch lists on the spot.
    void setListedOnAThread(bool onAThread);
    /// Holds every listing (of the backend and of its listers) until released, as a MIDI
    /// server held up by a stopped client does.
    void setListingStalled(bool stalled);

    /// Hands a message to every open input, on the calling thread, from the driver buffer.
    void deliver(const QByteArray& message);
    /// Fills the driver buffer in place, as a driver does with the next message, and returns
    /// its bytes afterwards.
    QByteArray reuseDriverBuffer(char fill);

    /// Every message written to an output, in order.
    QList<QByteArray> sentMessages() const;
    void clearSentMessages();
    int inputOpenCount() const;
    int outputOpenCount() const;
    int openInputs() const;
    int openOutputs() const;

    QMap<int, Port> inputPorts() override;
    QMap<int, Port> outputPorts() override;
    std::unique_ptr<PortLister> newPortLister() override;
    std::unique_ptr<Input> openInput(int index, const QString& expectedClient,
                                     InputHandler handler) override;
    std::unique_ptr<Output> openOutput(int index, const QString& expectedClient) override;
    QString lastError() const override;

private:
    class FakeInput;
    class FakeOutput;
    class FakeLister;
    void waitWhileStalled();
    bool mayOpen(const QList<Port>& ports, int index, const QString& expectedClient);
    QList<Port> withIdentities(const QList<Port>& before, const QStringList& names);
    QString newIdentity();

    mutable std::mutex m_mutex;
    bool m_listedOnAThread = false;
    std::mutex m_stallMutex;
    std::condition_variable m_stallEnded;
    bool m_listingStalled = false;
    QList<Port> m_inputPorts;
    QList<Port> m_outputPorts;
    int m_identitiesGiven = 0;
    // The one buffer a driver hands its messages out of.
    std::vector<unsigned char> m_driverBuffer;
    bool m_openFails = false;
    bool m_sendFails = false;
    QByteArray m_answerOnSend;
    std::function<void(const QByteArray& sent)> m_onSend;
    QList<FakeInput*> m_inputs;
    int m_openOutputs = 0;
    QList<QByteArray> m_sent;
    int m_inputOpenCount = 0;
    int m_outputOpenCount = 0;
    QString m_lastError;
};
