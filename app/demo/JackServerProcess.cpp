#include "app/demo/JackServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <jack/jack.h>

namespace {

void silentJackMessage(const char*) {}

// libjack reports every failed connection attempt on standard error; a probe expects to fail
// until the server is up, so its messages are muted for the duration of the attempt.
class MutedJackMessages
{
public:
    MutedJackMessages() : m_error(jack_error_callback), m_info(jack_info_callback)
    {
        jack_set_error_function(silentJackMessage);
        jack_set_info_function(silentJackMessage);
    }
    ~MutedJackMessages()
    {
        jack_set_error_function(m_error);
        jack_set_info_function(m_info);
    }
    MutedJackMessages(const MutedJackMessages&) = delete;
    MutedJackMessages& operator=(const MutedJackMessages&) = delete;

private:
    void (*m_error)(const char*);
    void (*m_info)(const char*);
};

} // namespace

JackServerProcess::~JackServerProcess()
{
    stop();
}

bool JackServerProcess::isServerRunning(const QString& serverName)
{
    const MutedJackMessages muted;
    const QByteArray server = serverName.toLocal8Bit();
    jack_status_t status = jack_status_t(0);
    jack_client_t* client =
        server.isEmpty()
            ? jack_client_open("quintrel-probe", JackNoStartServer, &status)
            : jack_client_open("quintrel-probe", jack_options_t(JackNoStartServer | JackServerName),
                               &status, server.constData());
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

bool JackServerProcess::start(const QStringList& candidateNames, int timeoutMs)
{
    stop();
    m_error = QStringLiteral("no server name to try");
    for (const QString& name : candidateNames) {
        // A name that a live server holds is skipped (another test run, say).
        if (!claimName(name) || isServerRunning(name)) {
            m_nameClaim.reset();
            m_error = QStringLiteral("every server name is in use");
            continue;
        }
        switch (startUnder(name, timeoutMs)) {
        case Outcome::Started:
            return true;
        case Outcome::NameInUse:
            m_nameClaim.reset();
            continue;
        case Outcome::Failed:
            m_nameClaim.reset();
            return false;
        }
    }
    return false;
}

bool JackServerProcess::claimName(const QString& serverName)
{
    // The lock of a process that died is stale and taken over; age alone never makes it so.
    m_nameClaim = std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/jackd-") +
                                              serverName + QStringLiteral(".lock"));
    m_nameClaim->setStaleLockTime(0);
    return m_nameClaim->tryLock(0);
}

JackServerProcess::Outcome JackServerProcess::startUnder(const QString& serverName, int timeoutMs)
{
    m_name = serverName;
    m_error.clear();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setTerminationSignalsBlocked(true);
    // Synchronous mode: on a loaded machine the asynchronous mode now and then drops a MIDI
    // event at an xrun.
    m_process.start(QStringLiteral("jackd"),
                    {QStringLiteral("--sync"), QStringLiteral("--no-realtime"),
                     QStringLiteral("-n"), serverName, QStringLiteral("-d"),
                     QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"),
                     QStringLiteral("-p"), QStringLiteral("256")});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot run jackd: %1").arg(m_process.errorString());
        return Outcome::Failed;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (isServerRunning(serverName) && m_process.state() == QProcess::Running) {
            // From here on jackd's chatter (xrun reports) would only pile up in memory.
            m_process.readAll();
            m_discardOutput = QObject::connect(&m_process, &QProcess::readyRead, &m_process,
                                               [this] { m_process.readAll(); });
            return Outcome::Started;
        }
        // Doubles as the pause between probes; returns early when jackd gives up.
        if (m_process.waitForFinished(50)) {
            const QString output = QString::fromLocal8Bit(m_process.readAll()).trimmed();
            m_error = QStringLiteral("jackd ended with code %1: %2")
                          .arg(m_process.exitCode())
                          .arg(output);
            return output.contains(QLatin1String("already active")) ? Outcome::NameInUse
                                                                    : Outcome::Failed;
        }
    }
    m_error = QStringLiteral("jackd did not answer within %1 ms: %2")
                  .arg(timeoutMs)
                  .arg(QString::fromLocal8Bit(m_process.readAll()).trimmed());
    stop();
    return Outcome::Failed;
}

void JackServerProcess::stop()
{
    QObject::disconnect(m_discardOutput);
    // jackd may wait a few seconds for clients that do not answer before it shuts down; a
    // SIGKILL before that would leave its registry entry behind.
    m_process.stopByPid(10000);
    m_nameClaim.reset();
}

bool JackServerProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}
