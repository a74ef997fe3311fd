#pragma once

#include "app/demo/JackServerProcess.h"

#include <QString>

/// A private JACK server for one test: dummy driver, no real-time scheduling, a name that no
/// other live server uses.
class JackServer
{
public:
    ~JackServer();

    /// Starts `jackd --no-realtime -n quintrel-test-<k> -d dummy ...` (the first k from 0
    /// to 5 that no live server uses, so parallel runs never meet), sets
    /// JACK_DEFAULT_SERVER to its name and QUINTREL_MIDI_API=jack in this process's
    /// environment (children inherit both), and waits up to 10 s until a client can connect.
    /// False, with a warning carrying jackd's output, when it does not come up.
    bool start();

    /// Stops the server by its process id and waits for it.
    void stop();

    QString name() const { return m_server.name(); }

private:
    JackServerProcess m_server;
};
