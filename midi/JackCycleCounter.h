#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <jack/jack.h>
#include <memory>

/// Counts the JACK server's process cycles through a client of its own that has no ports (so
/// no port list shows it). A connection made between two JACK ports carries data only from a
/// later cycle on; waiting for cycles is how the backend knows a new connection is in effect.
/// It also notices the server going away: clients of a dead server never see a new one, and
/// closing them can crash inside libjack, so their owners abandon them instead. Being the one
/// libjack client of the backend that RtMidi does not hide, it also looks up the identities of
/// listed ports.
class JackCycleCounter
{
public:
    /// The time between two losses of the server; every JACK client belongs to one.
    struct ServerEpoch
    {
        std::atomic<bool> serverGone{false};
    };

    JackCycleCounter();
    ~JackCycleCounter();
    JackCycleCounter(const JackCycleCounter&) = delete;
    JackCycleCounter& operator=(const JackCycleCounter&) = delete;

    /// The epoch that clients opened now belong to.
    std::shared_ptr<const ServerEpoch> epoch() const { return m_epoch; }

    /// True once after the server went away; a new epoch begins then. Connects to a server
    /// first when not connected.
    bool serverWasLost();
    /// True while connected to a running server.
    bool isConnected() const { return m_client && !m_epoch->serverGone; }

    /// Waits until `cycles` process cycles have begun, at most `timeoutMs` milliseconds; false
    /// on time-out or without a server.
    bool waitCycles(int cycles, int timeoutMs);

    /// Notes a connection made just now between two ports. JACK puts it into effect at a
    /// cycle boundary; two whole cycles later it carries data.
    void noteConnection();
    /// Waits, at most `timeoutMs` milliseconds, until every connection noted so far carries
    /// data; true at once when none is pending. False on time-out or without a server, and
    /// the pending connections are then given up on, so that the next call does not wait.
    bool waitForConnections(int timeoutMs);
    /// Without waiting: true while a connection noted less than `graceMs` milliseconds ago
    /// does not carry data yet. Past that, or without a server, the connections are given up
    /// on (with one log line) and it is false.
    bool connectionPending(int graceMs);

    /// The full names of the MIDI ports that carry `flags` (JackPortIsOutput: the ports that
    /// can be read from), the server's own order; empty without a server.
    QStringList midiPortNames(unsigned long flags);

    /// For each full port name ("client:port"), what tells this registration of the port from
    /// an earlier one under the same name: its client's UUID and its own, "client/port";
    /// empty for a port that is gone, and without a server. JACK gives a client that went and
    /// came back a new UUID, but a re-registered port may get its old UUID back (the slot is
    /// reused), so the pair is what changes on a replug.
    QStringList portIdentities(const QStringList& portNames);

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static void onShutdown(void* epoch);
    bool connect();
    bool waitUntilCycle(std::uint64_t cycle, int timeoutMs);

    jack_client_t* m_client = nullptr;
    // A failed attempt costs milliseconds of the GUI thread; retried at most once a second.
    QElapsedTimer m_sinceFailedAttempt;
    std::shared_ptr<ServerEpoch> m_epoch;
    std::atomic<std::uint64_t> m_cycles{0};
    // The cycle from which every connection noted since the last wait carries data.
    bool m_connectionPending = false;
    std::uint64_t m_connectionsCarryFrom = 0;
    QElapsedTimer m_sinceConnection;
};
