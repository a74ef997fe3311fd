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

bool YmodemReceiver::start(const QString& device, const QString& folder)
{
    stop();
    m_deviceFd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (m_deviceFd < 0) {
        qWarning().noquote() << "YmodemReceiver: cannot open" << device;
        return false;
    }
    m_relay.setWorkingDirectory(folder);
    // rb's progress lines are noise in a test's output.
    m_relay.setStandardErrorFile(QProcess::nullDevice());
    m_relay.start(QStringLiteral("socat"), {QStringLiteral("FILE:%1,raw,echo=0").arg(device),
                                            QStringLiteral("EXEC:rb --ymodem")});
    if (!m_relay.waitForStarted(StartTimeoutMs)) {
        qWarning().noquote() << "YmodemReceiver: cannot run socat:" << m_relay.errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (receiverPid() <= 0) {
        if (deadline.hasExpired() || m_relay.state() != QProcess::Running) {
            qWarning() << "YmodemReceiver: rb did not start";
            m_relay.stopByPid();
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

qint64 YmodemReceiver::receiverPid() const
{
    const qint64 relayPid = m_relay.processId();
    if (relayPid <= 0)
        return 0;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(relayPid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

bool YmodemReceiver::waitForExit(int timeoutMs)
{
    return m_relay.state() == QProcess::NotRunning || m_relay.waitForFinished(timeoutMs);
}

void YmodemReceiver::kill()
{
    const qint64 pid = receiverPid();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    m_relay.waitForFinished(3000);
}

void YmodemReceiver::stop()
{
    const qint64 pid = receiverPid();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    m_relay.stopByPid(1000);
    if (m_deviceFd >= 0)
        ::close(m_deviceFd);
    m_deviceFd = -1;
}
