#pragma once

#include "app/demo/ChildProcess.h"

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

/// A JACK server run by this process: `jackd --no-realtime -n <name> -d dummy`, with no sound
/// hardware. The demo mode and the end-to-end tests use it; it stops with its owner (and, on
/// Linux, when the owner dies).
class JackServerProcess
{
public:
    JackServerProcess() = default;
    ~JackServerProcess();
    JackServerProcess(const JackServerProcess&) = delete;
    JackServerProcess& operator=(const JackServerProcess&) = delete;

    /// True when a JACK client can connect right now to the server `serverName`, or to the
    /// server JACK_DEFAULT_SERVER names (else "default") when `serverName` is empty. Never
    /// starts a server and prints nothing.
    static bool isServerRunning(const QString& serverName = QString());

    /// Starts jackd under the first of `candidateNames` that no live server holds (nor another
    /// process of ours that is starting one under it) and waits
    /// up to `timeoutMs` until a client can connect. False, with errorText() and jackd's
    /// output, when it does not come up.
    ///
    /// Callers pass a small fixed set of names rather than a new name per run: jackd keeps
    /// each server in a registry of eight entries and reclaims the entry of a dead server only
    /// for a server of the same name, so a server that died without unregistering (killed,
    /// or killed by SIGPIPE while clients vanish) would otherwise hold its entry for good.
    bool start(const QStringList& candidateNames, int timeoutMs = 10000);

    /// Stops the server by its process id and waits for it. Does nothing when not running.
    void stop();

    bool isRunning() const;
    QString name() const { return m_name; }
    QString errorText() const { return m_error; }

private:
    enum class Outcome
    {
        Started,
        NameInUse,
        Failed
    };
    Outcome startUnder(const QString& serverName, int timeoutMs);
    bool claimName(const QString& serverName);

    // Held for the server's lifetime: two processes picking from the same names at the same
    // moment would otherwise both see "not running" and one could mistake the other's server
    // for its own.
    std::unique_ptr<QLockFile> m_nameClaim;
    ChildProcess m_process;
    QMetaObject::Connection m_discardOutput;
    QString m_name;
    QString m_error;
};
