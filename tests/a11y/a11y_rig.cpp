// Runs the accessibility driver (a11y_driver.py) beside what the editor talks to: a private
// JACK server and quintrel-sim on it, so a send from the editor has a controller to reach and
// an outcome to announce. The driver runs in a session bus of its own (dbus-run-session),
// where the accessibility bus launcher is started on demand. Its exit status is the rig's:
// 77 when the bus or pyatspi is missing.

#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {

const int s_skip = 77;

int runDriver(const QStringList& driverArguments)
{
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (session.isEmpty() || !QFile::exists(launcher)) {
        std::printf("SKIP: dbus-run-session or at-spi-bus-launcher is not installed\n");
        return s_skip;
    }
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedChannels);
    // The system's Python, which carries the Debian-packaged pyatspi.
    driver.start(session,
                 QStringList{QStringLiteral("--"), QStringLiteral("/usr/bin/python3"),
                             TestPaths::sourceDir() + QStringLiteral("/tests/a11y/a11y_driver.py"),
                             QStringLiteral("--editor"), TestPaths::editor()} +
                     driverArguments);
    if (!driver.waitForStarted() || !driver.waitForFinished(-1))
        return 1;
    return driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    JackServer server;
    if (!server.start()) {
        std::printf("FAIL: the JACK server did not start\n");
        return 1;
    }
    SimProcess simulator;
    if (!simulator.start()) {
        std::printf("FAIL: quintrel-sim did not start\n");
        return 1;
    }
    const int status = runDriver(application.arguments().mid(1));
    simulator.stop();
    server.stop();
    return status;
}
