#pragma once

#include "app/demo/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// quintrel-sim run for one test, driven through its control lines on standard input and
/// output. The simulator joins the JACK server that JACK_DEFAULT_SERVER names (JackServer
/// sets it). Its diagnostics go to the test's standard error.
class SimProcess
{
public:
    ~SimProcess();

    /// Starts the simulator with `extraArgs` and waits (<= 10 s) for its "ready" line. False,
    /// with a warning, when it ends or stays silent.
    bool start(const QStringList& extraArgs = {});

    /// Sends one control line and returns the answer line ("ok..." or "error ..."), or ""
    /// when none comes within `timeoutMs`. Event lines arriving meanwhile are kept for
    /// waitForEvent().
    QString command(const QString& line, int timeoutMs = 5000);

    /// The simulator's configuration image: the answer to "dump", decoded (1008 bytes;
    /// empty on failure).
    QByteArray dumpImage();

    /// Waits until the simulator has printed the event line `event` (such as
    /// "received config") since the last call that returned it; true when it has.
    bool waitForEvent(const QString& event, int timeoutMs = 5000);

    /// Waits until the simulator has ended by itself (after "quit" on the control socket,
    /// say); true when it has.
    bool waitForExit(int timeoutMs = 5000);

    /// Sends "quit", and kills the simulator by its process id if it does not end.
    void stop();

    qint64 pid() const { return m_process.processId(); }
    /// The exit code once the simulator has ended.
    int exitCode() const { return m_process.exitCode(); }

private:
    bool readLine(QString* line, int timeoutMs);
    static bool isAnswer(const QString& line);

    ChildProcess m_process;
    QStringList m_events;
};
