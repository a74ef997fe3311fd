/*
 * Runs rb on a terminal, either directly or as the child of a relaying socat, and keeps a
 * descriptor of its own on that terminal. m_process is therefore rb in one mode and socat in the
 * other; receiverPid() hides the difference, and start(), kill() and stop() use it to reach rb
 * itself.
 */
#include "support/YmodemReceiver.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 5000;

} // namespace

YmodemReceiver::~YmodemReceiver()
{
    stop();
}

bool YmodemReceiver::start(const QString& device, const QString& folder, Connection connection)
{
    stop();
    m_connection = connection;
    m_process = std::make_unique<ChildProcess>();
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    m_deviceFd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (m_deviceFd < 0) {
        qWarning().noquote() << "YmodemReceiver: cannot open" << device;
        return false;
    }
    m_process->setWorkingDirectory(folder);
    // rb's progress lines are noise in a test's output.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    if (connection == Connection::Direct) {
        m_process->setStandardInputFile(device);
        m_process->setStandardOutputFile(device);
        m_process->start(QStringLiteral("rb"), {QStringLiteral("--ymodem")});
    } else {
        m_process->start(QStringLiteral("socat"), {QStringLiteral("FILE:%1,raw,echo=0").arg(device),
                                                   QStringLiteral("EXEC:rb --ymodem")});
    }
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        qWarning().noquote() << "YmodemReceiver: cannot start:" << m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    // A relayed rb appears only once socat has forked it, so a started socat is not enough.
    while (receiverPid() <= 0) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running) {
            qWarning() << "YmodemReceiver: rb did not start";
            m_process->stopByPid();
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

qint64 YmodemReceiver::receiverPid() const
{
    // processId() is 0 when nothing runs, which callers treat as no receiver.
    const qint64 pid = m_process ? m_process->processId() : 0;
    if (pid <= 0 || m_connection == Connection::Direct)
        return pid;
    // Relayed: rb is socat's only child.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    // The file lists process ids separated by spaces: "4711 " gives 4711, and an empty list gives
    // 0.
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

bool YmodemReceiver::waitForExit(int timeoutMs)
{
    return !m_process || m_process->state() == QProcess::NotRunning ||
           m_process->waitForFinished(timeoutMs);
}

void YmodemReceiver::kill()
{
    // Only rb is hit; a relay is left to notice and end by itself, within the 3 s waited below.
    const qint64 pid = receiverPid();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (m_process)
        m_process->waitForFinished(3000);
}

void YmodemReceiver::stop()
{
    // Must be read before socat is stopped, since rb is found through socat's list of children.
    const qint64 pid = receiverPid();
    if (pid > 0 && m_connection == Connection::Relayed)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (m_process)
        m_process->stopByPid(1000);
    // Closed last, so the line stays open while rb and the relay end.
    if (m_deviceFd >= 0)
        ::close(m_deviceFd);
    m_deviceFd = -1;
}
