#pragma once

#include "app/demo/ChildProcess.h"

#include <QString>

/// An FTP server run by this process on 127.0.0.1: Debian's pyftpdlib
/// (`/usr/bin/python3 -m pyftpdlib`, read-only, one account) on a port the system picks.
/// The demo mode serves its firmware with it and the end-to-end tests their firmware server.
/// It stops with its owner (and, on Linux, when the owner dies).
class FtpServerProcess
{
public:
    FtpServerProcess() = default;
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    /// Serves `folder` to the account `user`/`password` and waits up to `timeoutMs` until the
    /// server listens. The server's log goes to `logFile` (a file, not a pipe: a pipe nobody
    /// reads would stop the server once full). False, with errorText(), when it does not
    /// come up.
    bool start(const QString& folder, const QString& user, const QString& password,
               const QString& logFile, int timeoutMs = 10000);

    /// Stops the server by its process id and waits for it. Does nothing when not running.
    void stop();

    bool isRunning() const;
    quint16 port() const { return m_port; }
    QString errorText() const { return m_error; }

    /// The Python that has Debian's modules (the first python3 on PATH may be another one).
    static QString python();

private:
    quint16 readListeningPort(const QString& logFile, int timeoutMs);

    ChildProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
