/*
 * Runs pyftpdlib as a child process and finds out its port by polling the log file the child
 * writes. start() succeeds only once that port is known; otherwise it keeps the log's text as the
 * error and ends the child. A port of 0 means that no server is known to listen.
 */
#include "app/demo/FtpServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

FtpServerProcess::~FtpServerProcess()
{
    stop();
}

QString FtpServerProcess::python()
{
    return QStringLiteral("/usr/bin/python3");
}

bool FtpServerProcess::start(const QString& folder, const QString& user, const QString& password,
                             const QString& logFile, int timeoutMs)
{
    // A second start() replaces the running server instead of adding one.
    stop();
    m_error.clear();
    // A line left by an earlier run would otherwise be able to pass for this server's port.
    QFile::remove(logFile);
    m_process.setStandardOutputFile(logFile);
    // Both streams share one file; appending keeps this one from truncating what standard output
    // wrote.
    m_process.setStandardErrorFile(logFile, QIODevice::Append);
    // Port 0: the system picks a free one, and the server names it in its log.
    m_process.start(python(), {QStringLiteral("-m"), QStringLiteral("pyftpdlib"),
                               QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-d"),
                               folder, QStringLiteral("-u"), user, QStringLiteral("-P"), password});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot run %1: %2").arg(python(), m_process.errorString());
        return false;
    }
    m_port = readListeningPort(logFile, timeoutMs);
    if (m_port != 0)
        return true;
    QFile log(logFile);
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("the FTP server did not start: ") +
              QString::fromUtf8(log.readAll()).trimmed();
    // After a time-out the child may still be alive, so it has to be ended here.
    stop();
    return false;
}

quint16 FtpServerProcess::readListeningPort(const QString& logFile, int timeoutMs)
{
    static const QRegularExpression listening(
        QStringLiteral("starting FTP server on 127\\.0\\.0\\.1:(\\d+)"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        // Opened anew for each look and read from the start, so the line is found even if it
        // arrived in pieces. A line ending in ":40123" gives 40123.
        QFile log(logFile);
        if (log.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log.readAll()));
            if (match.hasMatch())
                return quint16(match.captured(1).toUInt());
        }
        QThread::msleep(20);
    }
    return 0;
}

void FtpServerProcess::stop()
{
    m_process.stopByPid();
    m_port = 0;
}

bool FtpServerProcess::isRunning() const
{
    // A process that is still starting counts as running too.
    return m_process.state() != QProcess::NotRunning;
}
