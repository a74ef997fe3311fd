/*
 * Runs the simulator as a child process and talks to it in text lines. Answers and events share
 * one output stream, so start(), command() and waitForEvent() all take lines from readLine() and
 * put those they were not waiting for into m_events. An event that arrives during a command is
 * therefore still found later.
 */
#include "support/SimProcess.h"

#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QDebug>

namespace {

// The simulator is up once its ports are listed, which a stalled JACK server delays.
constexpr int startTimeoutMs = 2 * Waits::midiAnswerMs;
// Bytes in a decoded image, so a full dump carries 2016 hex digits.
constexpr int imageSize = 1008;

} // namespace

SimProcess::~SimProcess()
{
    stop();
}

bool SimProcess::start(const QStringList& extraArgs)
{
    stop();
    // Events of an earlier run must not satisfy a wait in this one.
    m_events.clear();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(TestPaths::simulator(), extraArgs);
    if (!m_process.waitForStarted(startTimeoutMs)) {
        qWarning().noquote() << "SimProcess: cannot run" << TestPaths::simulator() << ":"
                             << m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    QString line;
    while (readLine(&line, int(deadline.remainingTime()))) {
        if (line == QLatin1String("ready"))
            return true;
        // Lines printed before "ready" are kept as events.
        m_events << line;
    }
    qWarning().noquote()
        << "SimProcess: no \"ready\" from quintrel-sim"
        << (m_process.state() == QProcess::NotRunning
                ? QStringLiteral("(it ended with code %1)").arg(m_process.exitCode())
                : QStringLiteral("(time-out)"));
    m_process.stopByPid();
    return false;
}

QString SimProcess::command(const QString& line, int timeoutMs)
{
    if (m_process.state() != QProcess::Running)
        return {};
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    QString answer;
    while (readLine(&answer, int(deadline.remainingTime()))) {
        if (isAnswer(answer))
            return answer;
        m_events << answer;
    }
    return {};
}

QByteArray SimProcess::dumpImage()
{
    const QString prefix = QStringLiteral("ok image ");
    const QString answer = command(QStringLiteral("dump"));
    if (!answer.startsWith(prefix))
        return {};
    const QByteArray image = QByteArray::fromHex(answer.mid(prefix.size()).toLatin1());
    // A cut or damaged dump decodes to another length and is returned as empty.
    return image.size() == imageSize ? image : QByteArray();
}

bool SimProcess::waitForEvent(const QString& event, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString line;
    // Looks at stored events before reading more, and removes just one match, so an event printed
    // twice satisfies two waits.
    while (!m_events.removeOne(event)) {
        if (!readLine(&line, int(deadline.remainingTime())))
            return false;
        m_events << line;
    }
    return true;
}

bool SimProcess::waitForExit(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first, allowing 2 s for a normal exit, before falling back to the process id.
    if (m_process.state() == QProcess::Running) {
        m_process.write("quit\n");
        m_process.waitForBytesWritten(1000);
        if (m_process.waitForFinished(2000))
            return;
    }
    m_process.stopByPid();
}

bool SimProcess::readLine(QString* line, int timeoutMs)
{
    // QDeadlineTimer takes -1 as no limit, so negative values are raised to 0.
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    // Buffered lines are tested first, so they are still delivered after the process has ended or
    // the time is up.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return false;
        // At least 1 ms, which also keeps out -1, an endless wait.
        m_process.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    *line = QString::fromUtf8(m_process.readLine()).trimmed();
    return true;
}

bool SimProcess::isAnswer(const QString& line)
{
    // "ok" must stand alone or be followed by a space, so a line such as "okay" counts as an
    // event.
    return line == QLatin1String("ok") || line.startsWith(QLatin1String("ok ")) ||
           line.startsWith(QLatin1String("error"));
}
