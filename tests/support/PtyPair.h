#pragma once

#include "app/demo/ChildProcess.h"

#include <QString>

/// Two pseudo-terminals joined by socat, as a serial cable between two programs: what one
/// side writes the other reads. Each side is reached through a link in a folder of the test.
class PtyPair
{
public:
    ~PtyPair();

    /// Starts socat with the links `folder`/sender and `folder`/receiver (raw, no echo) and
    /// waits (<= 5 s) until both exist; makes the folder when it is missing. False, with a warning,
    /// when socat does not come up.
    bool start(const QString& folder);
    /// Stops socat by its process id.
    void stop();

    QString senderPath() const { return m_senderPath; }
    QString receiverPath() const { return m_receiverPath; }

private:
    ChildProcess m_process;
    QString m_senderPath;
    QString m_receiverPath;
};
