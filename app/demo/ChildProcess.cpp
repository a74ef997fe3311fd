#include "app/demo/ChildProcess.h"

#include <csignal>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

ChildProcess::ChildProcess(QObject* parent) : QProcess(parent), m_parentPid(::getpid()) {}

ChildProcess::~ChildProcess()
{
    stopByPid();
}

void ChildProcess::stopByPid(int graceMs)
{
    if (state() == QProcess::NotRunning)
        return;
    const qint64 pid = processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (waitForFinished(graceMs))
        return;
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    waitForFinished(graceMs);
}

// Runs in the forked child before exec: only async-signal-safe calls here.
void ChildProcess::setupChildProcess()
{
    if (m_blockTerminationSignals) {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&blocked, number);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    }
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between fork and prctl; then no signal would ever come.
    if (::getppid() != static_cast<pid_t>(m_parentPid))
        ::_exit(1);
#endif
}
