#include "support/JackServer.h"

#include "support/Waits.h"

#include <QDebug>

namespace {

// A fixed pool of names, so jackd can reclaim the registry entry of a server that died
// uncleanly in an earlier run (see JackServerProcess::start); names that a live server
// holds, such as one of a parallel test run, are skipped.
QStringList serverNames()
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << QStringLiteral("quintrel-test-%1").arg(i);
    return names;
}

} // namespace

JackServer::~JackServer()
{
    stop();
}

bool JackServer::start()
{
    // A new client waits while the server is busy with one that misses its cycles (see
    // support/Waits.h), and jackd's start is proved by a client of the test's own.
    if (!m_server.start(serverNames(), 3 * Waits::midiAnswerMs)) {
        qWarning().noquote() << "JackServer:" << m_server.errorText();
        return false;
    }
    qputenv("JACK_DEFAULT_SERVER", m_server.name().toLocal8Bit());
    qputenv("QUINTREL_MIDI_API", "jack");
    return true;
}

void JackServer::stop()
{
    m_server.stop();
}
