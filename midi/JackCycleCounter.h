#pragma once

#include <atomic>
#include <cstdint>
#include <jack/jack.h>

/// Counts the JACK server's process cycles through a client of its own that has no ports (so
/// no port list shows it). A connection made between two JACK ports carries data only from a
/// later cycle on; waiting for cycles is how the backend knows a new connection is in effect.
class JackCycleCounter
{
public:
    JackCycleCounter() = default;
    ~JackCycleCounter();
    JackCycleCounter(const JackCycleCounter&) = delete;
    JackCycleCounter& operator=(const JackCycleCounter&) = delete;

    /// Waits until `cycles` process cycles have begun, at most `timeoutMs` milliseconds; false
    /// on time-out or without a server.
    bool waitCycles(int cycles, int timeoutMs);

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static void onShutdown(void* self);
    bool connect();
    void disconnect();

    jack_client_t* m_client = nullptr;
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<bool> m_serverGone{false};
};
