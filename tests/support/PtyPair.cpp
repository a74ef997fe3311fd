/*
 * Runs socat to create two linked pseudo-terminals and publishes their link paths. start()
 * launches the process, then polls the folder until both links lead somewhere; stop() ends socat,
 * and with it the pair.
 */
#include "support/PtyPair.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// Applies twice in start(), once to launching socat and once to the links appearing.
constexpr int StartTimeoutMs = 5000;

QString ptyAddress(const QString& link)
{
    return QStringLiteral("pty,raw,echo=0,link=%1").arg(link);
}

} // namespace

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::start(const QString& folder)
{
    stop();
    QDir().mkpath(folder);
    m_senderPath = QDir(folder).filePath(QStringLiteral("sender"));
    m_receiverPath = QDir(folder).filePath(QStringLiteral("receiver"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("socat"),
                    {ptyAddress(m_senderPath), ptyAddress(m_receiverPath)});
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        qWarning().noquote() << "PtyPair: cannot run socat:" << m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    // exists() follows a link, so one left dangling by an earlier run does not count.
    while (!QFileInfo::exists(m_senderPath) || !QFileInfo::exists(m_receiverPath)) {
        // Checking the state ends the wait early when socat has exited.
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            qWarning() << "PtyPair: socat made no pseudo-terminals";
            m_process.stopByPid();
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

void PtyPair::stop()
{
    m_process.stopByPid();
}
