/*
 * Brings up the demo's helpers in order of dependence: a JACK server, the simulator that connects
 * to it, then the optional firmware server. The editor and the simulator learn where to connect
 * from environment variables set on the way, so start() has to run before anything reads them.
 * Shutting down takes the simulator first, so that it does not lose its JACK server while still
 * running.
 */
#include "app/demo/DemoRig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>

namespace {

// Applies to each wait separately: JACK's start, the simulator's launch and its "ready" line, so
// start() as a whole can take longer.
constexpr int startTimeoutMs = 10000;

} // namespace

DemoRig::~DemoRig()
{
    stop();
}

bool DemoRig::start()
{
    qputenv("QUINTREL_MIDI_API", "jack");
    if (!startJackServer())
        return false;
    if (!startSimulator()) {
        stop();
        return false;
    }
    qInfo() << "demo: simulated controller running";
    // The controller works without it; only the firmware check would find no server.
    m_firmwareServer.start();
    return true;
}

void DemoRig::stop()
{
    // Asks the simulator to leave by itself and gives it two seconds; stopByPid() then sends
    // signals only if it is still running.
    if (m_sim.state() == QProcess::Running) {
        m_sim.write("quit\n");
        m_sim.waitForFinished(2000);
    }
    m_sim.stopByPid();
    m_jack.stop();
    m_firmwareServer.stop();
}

bool DemoRig::startJackServer()
{
    // m_jack stays unstarted in this case, so stop() leaves the foreign server alone.
    if (JackServerProcess::isServerRunning()) {
        qInfo() << "demo: using the JACK server that is already running";
        return true;
    }
    const QStringList names = {QStringLiteral("quintrel-demo"), QStringLiteral("quintrel-demo-1"),
                               QStringLiteral("quintrel-demo-2")};
    if (!m_jack.start(names, startTimeoutMs)) {
        qWarning().noquote() << "demo: cannot start a JACK server:" << m_jack.errorText();
        return false;
    }
    // JACK clients that name no server use this variable. It is set before the simulator starts,
    // because a child inherits the environment as it is at that moment.
    qputenv("JACK_DEFAULT_SERVER", m_jack.name().toLocal8Bit());
    qInfo().noquote() << "demo: started the private JACK server" << m_jack.name();
    return true;
}

bool DemoRig::startSimulator()
{
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/quintrel-sim");
    if (!QFileInfo(program).isExecutable()) {
        qWarning().noquote() << "demo: no simulator at" << program;
        return false;
    }
    // The editor's HID update reaches the simulator's update mode through its socket; what
    // the simulator receives stays in the run's folder and goes with it.
    const QString socket = m_runDir.filePath(QStringLiteral("hid.sock"));
    qputenv("QUINTREL_HID", QByteArray("sim:") + socket.toLocal8Bit());
    m_sim.setProcessChannelMode(QProcess::MergedChannels);
    m_sim.start(program, {QStringLiteral("--hid-socket"), socket, QStringLiteral("--firmware-out"),
                          m_runDir.filePath(QStringLiteral("received-firmware.bin"))});
    if (!m_sim.waitForStarted(startTimeoutMs)) {
        qWarning().noquote() << "demo: cannot run" << program << ":" << m_sim.errorString();
        return false;
    }
    // One deadline covers all lines: if other output has used up 4 seconds, the next wait lasts at
    // most 6.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_sim.state() == QProcess::Running) {
        while (m_sim.canReadLine()) {
            const QString line = QString::fromUtf8(m_sim.readLine()).trimmed();
            if (line == QLatin1String("ready")) {
                // Connected only after "ready", so that until then the loop is the sole reader and
                // cannot lose that line to the logger.
                QObject::connect(&m_sim, &QProcess::readyRead, &m_sim,
                                 [this] { logSimulatorOutput(); });
                return true;
            }
            qInfo().noquote() << "demo:" << line;
        }
        m_sim.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    // If the simulator ended early, its last lines may still be buffered and can tell why.
    logSimulatorOutput();
    qWarning() << "demo: the simulator did not get ready";
    return false;
}

void DemoRig::logSimulatorOutput()
{
    // Takes complete lines only; an unfinished one stays buffered until its line end arrives.
    while (m_sim.canReadLine())
        qInfo().noquote() << "demo:" << QString::fromUtf8(m_sim.readLine()).trimmed();
}
