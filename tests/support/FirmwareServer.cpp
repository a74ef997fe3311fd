/*
 * Sets up an FTP server over a "root" folder inside a temporary directory and fills that folder
 * with what a test wants served. The publish methods write plain files at the paths MyFtp asks
 * for, so they work before or after start(). The two settings methods pass on the address and
 * account, one through AppSettings and one through a separate INI file.
 */
#include "support/FirmwareServer.h"

#include "app/AppSettings.h"
#include "firmware/MyFtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtDebug>

namespace {

// Creates missing parent folders first, because open() does not make them. A failed open or a
// short write only warns, so the test goes on without the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning().noquote() << "FirmwareServer: cannot write" << path;
}

} // namespace

bool FirmwareServer::start()
{
    QDir().mkpath(folder());
    // The log sits beside "root", not in it, so it is not among the served files.
    if (m_server.start(folder(), user(), password(), m_dir.filePath(QStringLiteral("ftp.log"))))
        return true;
    qWarning().noquote() << "FirmwareServer:" << m_server.errorText();
    return false;
}

void FirmwareServer::stop()
{
    m_server.stop();
}

QString FirmwareServer::folder() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

void FirmwareServer::publishDescription(const QByteArray& json)
{
    // folder() has no trailing slash, so the file lands inside it only if the path from MyFtp
    // begins with one.
    writeFile(folder() + MyFtp::describePath(), json);
}

void FirmwareServer::publishFile(const QString& name, const QByteArray& bytes)
{
    writeFile(folder() + MyFtp::firmwarePath(name), bytes);
}

QByteArray FirmwareServer::description(const QString& name, const QString& ver, const QString& info,
                                       const QByteArray& sha256, qint64 size)
{
    QJsonObject object{{"name", name}, {"ver", ver}, {"info", info}};
    if (!sha256.isEmpty())
        object.insert(QStringLiteral("sha256"), QString::fromLatin1(sha256.toHex()));
    // A size of 0 is still written; only a negative one leaves the key out.
    if (size >= 0)
        object.insert(QStringLiteral("size"), double(size));
    return QJsonDocument(object).toJson();
}

void FirmwareServer::configureSettings() const
{
    AppSettings settings;
    settings.setValue(QStringLiteral("Firmware/Host"), QStringLiteral("127.0.0.1"));
    // The port is read at this moment, so call this after start().
    settings.setValue(QStringLiteral("Firmware/Port"), int(port()));
    settings.setValue(QStringLiteral("Firmware/User"), user());
    settings.setValue(QStringLiteral("Firmware/Password"), password());
}

void FirmwareServer::writeSettingsFile(const QString& path) const
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Firmware/Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Firmware/Port"), int(port()));
    settings.setValue(QStringLiteral("Firmware/User"), user());
    settings.setValue(QStringLiteral("Firmware/Password"), password());
    // Writes the file out now, ready for another process to open.
    settings.sync();
}
