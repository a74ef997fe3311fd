#pragma once

#include <QMap>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

/// Access to the MIDI system: port lists and opened ports. One real implementation over RtMidi
/// (RtMidiBackend) and one fake for tests (FakeMidiBackend). Port indexes are the indexes of
/// the MIDI system at the time of the call; they shift when ports come and go, so an open
/// names the client it expects at that index and fails when another port sits there.
class MidiBackend
{
public:
    /// Called with each received message; on the driver's thread for real ports.
    using InputHandler = std::function<void(const unsigned char* data, std::size_t length)>;

    /// An opened input port; it stops receiving when destroyed.
    class Input
    {
    public:
        virtual ~Input() = default;
    };

    /// An opened output port; it is closed when destroyed.
    class Output
    {
    public:
        virtual ~Output() = default;
        /// Writes one whole message without waiting on the MIDI system: true once it has taken
        /// the bytes, or once they wait, in order, for a connection just made to carry data
        /// (JACK); such a write that fails later is logged.
        virtual bool send(const unsigned char* data, std::size_t length) = 0;
        /// Why the last send failed.
        virtual QString lastError() const { return QString(); }
    };

    /// One listed port. A port that goes and comes back under the same name between two
    /// listings (a quick replug) comes back with another identity.
    struct Port
    {
        /// The full port name ("client:port ...").
        QString name;
        /// What the MIDI system tells this registration of the port by (JACK client and port
        /// UUIDs, ALSA client and port numbers); empty when it tells none.
        QString identity;
    };

    /// Lists the ports, with their identities, for a watch on a thread of its own: a query
    /// that waits on a stalled MIDI server (JACK's) then holds up that thread only. Used on
    /// one thread at a time; it reaches the MIDI system through clients of its own.
    class PortLister
    {
    public:
        virtual ~PortLister() = default;
        virtual QMap<int, Port> inputPorts() = 0;
        virtual QMap<int, Port> outputPorts() = 0;
    };

    virtual ~MidiBackend() = default;

    /// Ports that can be read from, by index.
    virtual QMap<int, Port> inputPorts() = 0;
    /// Ports that can be written to, by index.
    virtual QMap<int, Port> outputPorts() = 0;
    /// The full names of inputPorts(), without asking for identities (on JACK each client's
    /// identity is a round trip to the server, names are not).
    virtual QMap<int, QString> inputPortNames();
    /// The full names of outputPorts(), likewise.
    virtual QMap<int, QString> outputPortNames();

    /// A lister for a watch that runs on another thread; null when listing through the
    /// backend itself never waits (a backend in memory), and the watch lists through it.
    virtual std::unique_ptr<PortLister> newPortLister() { return nullptr; }

    /// Opens the input port at `index` if its client is `expectedClient` (any client when
    /// empty); null on failure, with the reason in lastError().
    virtual std::unique_ptr<Input> openInput(int index, const QString& expectedClient,
                                             InputHandler handler) = 0;
    /// Opens the output port at `index` under the same rule as openInput.
    virtual std::unique_ptr<Output> openOutput(int index, const QString& expectedClient) = 0;

    /// Why the last failed operation failed (empty when nothing failed yet).
    virtual QString lastError() const = 0;

    /// The device name of a port: its client name, the port name up to its first ":".
    static QString clientNameOf(const QString& portName);
};
