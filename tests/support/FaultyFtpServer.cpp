/*
 * Runs a Python FTP server script as a child process and serves files from a folder that the test
 * fills. start() learns the port from the script's first output line, and the settings methods
 * then pass that port on, so they need a successful start() first. Files can be published before
 * or after starting, since writing them creates the folders they need.
 */
#include "support/FaultyFtpServer.h"

#include "app/AppSettings.h"
#include "app/demo/FtpServerProcess.h"
#include "firmware/MyFtp.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

namespace {

// Creates the parent folders first, because opening a QFile for writing does not. A failure is
// only logged, so the caller is not told.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning().noquote() << "FaultyFtpServer: cannot write" << path;
}

} // namespace

FaultyFtpServer::~FaultyFtpServer()
{
    stop();
}

bool FaultyFtpServer::start(const QStringList& options)
{
    QDir().mkpath(folder());
    // Sends the script's error output straight to the test's own, leaving standard output for the
    // port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        FtpServerProcess::python(),
        QStringList{TestPaths::sourceDir() + "/tests/support/faulty_ftp_server.py", folder()} +
            options);
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
        qWarning().noquote() << "FaultyFtpServer: no port reported" << m_process.errorString();
        return false;
    }
    // Text that is not a number converts to 0, which counts as a failed start.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    return m_port != 0;
}

void FaultyFtpServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits for the killed process to end, for at most five seconds.
    m_process.waitForFinished(5000);
}

QString FaultyFtpServer::folder() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

void FaultyFtpServer::publishDescription(const QByteArray& json)
{
    // No separator is added, so the path from MyFtp has to begin with a slash.
    writeFile(folder() + MyFtp::describePath(), json);
}

void FaultyFtpServer::publishFile(const QString& name, const QByteArray& bytes)
{
    writeFile(folder() + MyFtp::firmwarePath(name), bytes);
}

void FaultyFtpServer::configureSettings() const
{
    AppSettings settings;
    settings.setValue(QStringLiteral("Firmware/Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Firmware/Port"), int(m_port));
    settings.setValue(QStringLiteral("Firmware/User"), QStringLiteral("anyone"));
    settings.setValue(QStringLiteral("Firmware/Password"), QStringLiteral("anything"));
}

// Writes the same keys as configureSettings(), but to an INI file at the given path; keep the two
// in step.
void FaultyFtpServer::writeSettingsFile(const QString& path) const
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Firmware/Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Firmware/Port"), int(m_port));
    settings.setValue(QStringLiteral("Firmware/User"), QStringLiteral("anyone"));
    settings.setValue(QStringLiteral("Firmware/Password"), QStringLiteral("anything"));
    settings.sync();
}
