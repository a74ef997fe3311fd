#include "app/demo/DemoFirmwareServer.h"

#include "app/AppSettings.h"
#include "firmware/MyFtp.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

// 6244 bytes in total: after the 64-byte header, 6180 bytes remain for the pattern.
constexpr int firmwareSize = 6 * 1024 + 100;
constexpr int headerSize = 64;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, so the parent path has to exist before the open. A
    // short write counts as failure too.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QByteArray DemoFirmwareServer::firmware()
{
    QByteArray bytes = "QUINTREL M70 DEMO FIRMWARE " + offeredVersion().toLatin1() + '\n';
    // The text is 33 bytes long with version 1.3.0, so 31 zero bytes fill the header up to 64.
    bytes = bytes.leftJustified(headerSize, '\0');
    // The counter starts at 0 after the header and wraps after 255: offset 64 holds 0x00, offset
    // 319 holds 0xFF and offset 320 holds 0x00 again.
    for (int i = 0; bytes.size() < firmwareSize; ++i)
        bytes.append(char(i & 0xFF));
    return bytes;
}

bool DemoFirmwareServer::start()
{
    if (!m_dir.isValid()) {
        qWarning() << "demo: no temporary folder for the firmware server";
        return false;
    }
    const QString root = m_dir.filePath(QStringLiteral("root"));
    if (!prepareFolder(root)) {
        qWarning() << "demo: cannot prepare the firmware server's folder";
        return false;
    }
    const QString user = QStringLiteral("demo");
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!m_server.start(root, user, password, m_dir.filePath(QStringLiteral("ftp.log")))) {
        qWarning().noquote() << "demo: no firmware server:" << m_server.errorText();
        return false;
    }
    AppSettings::overrideForThisRun(QStringLiteral("Firmware/Host"), QStringLiteral("127.0.0.1"));
    AppSettings::overrideForThisRun(QStringLiteral("Firmware/Port"), int(m_server.port()));
    AppSettings::overrideForThisRun(QStringLiteral("Firmware/User"), user);
    AppSettings::overrideForThisRun(QStringLiteral("Firmware/Password"), password);
    qInfo().noquote() << "demo: firmware server on 127.0.0.1 port" << m_server.port() << "offers"
                      << offeredVersion();
    return true;
}

void DemoFirmwareServer::stop()
{
    m_server.stop();
}

bool DemoFirmwareServer::prepareFolder(const QString& root)
{
    // The hash, the size and the file all come from this one array, so the description matches
    // what is served.
    const QByteArray bytes = firmware();
    const QJsonObject description{
        {"name", firmwareName()},
        {"ver", offeredVersion()},
        {"info", QStringLiteral("Demo firmware made by the editor's demo mode.\n"
                                "It changes nothing on a real controller.")},
        {"sha256",
         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
        {"size", bytes.size()},
    };
    return writeFile(root + MyFtp::firmwarePath(firmwareName()), bytes) &&
           writeFile(root + MyFtp::describePath(), QJsonDocument(description).toJson());
}
