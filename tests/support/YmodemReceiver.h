#pragma once

#include "app/demo/ChildProcess.h"

#include <QString>
#include <memory>

/// lrzsz's `rb --ymodem` as the far end of a serial line: it asks for files with C and
/// writes what it receives into its folder.
///
/// Relayed, rb does not read and write the terminal itself: right after its last
/// acknowledgement it flushes its terminal's queues, which on a pseudo-terminal now and then
/// throws that acknowledgement away before socat has carried it over. So a second socat joins
/// the terminal to rb's standard input and output (a socket pair). Direct, rb runs on the
/// terminal as a user would start it. This object also holds the terminal open, so that rb
/// ending does not hang up the line the sender uses.
class YmodemReceiver
{
public:
    enum class Connection
    {
        Relayed,
        Direct
    };

    ~YmodemReceiver();

    /// Starts rb in `folder`, on the terminal `device`. False, with a warning, when it does
    /// not start.
    bool start(const QString& device, const QString& folder,
               Connection connection = Connection::Relayed);
    /// Waits until rb (and with it its relay) has ended by itself; true when it has.
    bool waitForExit(int timeoutMs);
    /// Kills rb at once by its process id (SIGKILL), as a receiver that dies mid-transfer.
    void kill();
    /// Stops rb and its relay by their process ids if they still run.
    void stop();

private:
    qint64 receiverPid() const;

    // A new one per start: a direct start redirects its standard input and output.
    std::unique_ptr<ChildProcess> m_process;
    Connection m_connection = Connection::Relayed;
    int m_deviceFd = -1;
};
