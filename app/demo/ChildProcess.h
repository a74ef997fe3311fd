#pragma once

#include <QProcess>

/// A QProcess whose program ends together with this process: on Linux the child asks the
/// kernel for SIGTERM when its parent dies (a crash or a kill included), so helper programs
/// such as a private JACK server or the simulator never outlive the editor or a test. The
/// kernel ties the signal to the thread that starts the program, so start it from one that
/// lives as long as the process (the GUI thread).
class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    /// Ends the program by its process id: SIGTERM, then SIGKILL after graceMs, and waits
    /// for it. Does nothing when it is not running.
    void stopByPid(int graceMs = 3000);

    /// For programs that collect SIGTERM, SIGINT, SIGHUP and SIGQUIT with sigwait (jackd):
    /// they are blocked in the child before exec, so every thread inherits the block and the
    /// signal can only reach the waiting thread. Otherwise jackd now and then dies of the
    /// signal's default action and leaves its entry in JACK's server registry, which holds
    /// eight; once it is full no new server starts. Takes effect at the next start.
    void setTerminationSignalsBlocked(bool blocked) { m_blockTerminationSignals = blocked; }

protected:
    void setupChildProcess() override;

private:
    qint64 m_parentPid = 0;
    bool m_blockTerminationSignals = false;
};
