#pragma once

#include <QProcess>

/// A QProcess whose program ends together with this process: on Linux the child asks the
/// kernel for SIGTERM when its parent dies (a crash or a kill included), so helper programs
/// such as a private JACK server or the simulator never outlive the editor or a test.
class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    /// Ends the program by its process id: SIGTERM, then SIGKILL after graceMs, and waits
    /// for it. Does nothing when it is not running.
    void stopByPid(int graceMs = 3000);

protected:
    void setupChildProcess() override;

private:
    qint64 m_parentPid = 0;
};
