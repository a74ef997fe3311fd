#include "firmware/MyFtp.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

const char* errorName(QNetworkReply::NetworkError error)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? name : "UnknownError";
}

} // namespace

MyFtp::MyFtp(ServerSource server, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_manager(new QNetworkAccessManager(this))
{
    // An application-wide HTTP proxy cannot carry FTP.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(StallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &MyFtp::requestStalled);
}

MyFtp::~MyFtp()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void MyFtp::setCurrentVersion(const QString& version)
{
    m_currentVersion = version;
}

QString MyFtp::describePath()
{
    return QStringLiteral("/firmware/kalvor/kv31/describe.json");
}

QString MyFtp::firmwarePath(const QString& name)
{
    return QStringLiteral("/firmware/kalvor/kv31/") + name;
}

void MyFtp::checkOnLineFirmware()
{
    if (m_busy) {
        qInfo() << "firmware check ignored: a firmware request is running";
        return;
    }
    m_busy = true;
    m_offered = false;
    m_describeData.clear();
    emit showDialog();
    QTimer::singleShot(50, this, [this] { startRequest(firmwareUrl(DescribeRequest)); });
    qInfo() << "download describe";
}

void MyFtp::downloadFir()
{
    if (m_busy) {
        qInfo() << "firmware download ignored: a firmware request is running";
        return;
    }
    if (!m_offered) {
        qWarning().noquote() << "firmware download refused: no firmware was offered";
        emit downloadFailed(tr("No firmware was offered for download"));
        return;
    }
    m_busy = true;
    const QUrl url = firmwareUrl(FirmwareRequest);
    if (!openOutputFile(url)) {
        qDebug() << "openOutputFile fail";
        failRequest(tr("The firmware cannot be saved on this computer"));
        return;
    }
    startRequest(url);
}

QUrl MyFtp::firmwareUrl(RequestKind kind)
{
    m_requestKind = kind;
    const FirmwareServerSettings server = m_server();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(server.host, QUrl::DecodedMode);
    url.setPort(server.port);
    url.setUserName(server.user, QUrl::DecodedMode);
    url.setPassword(server.password, QUrl::DecodedMode);
    const QString path =
        kind == DescribeRequest ? describePath() : firmwarePath(m_description.name);
    url.setPath(path, QUrl::DecodedMode);
    qDebug().noquote() << "url:" << url.toString(QUrl::RemovePassword);
    return url;
}

bool MyFtp::openOutputFile(const QUrl& url)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path =
        folder + QLatin1Char('/') + QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    qDebug().noquote() << path;
    // Programs without the log writer (quintrel-cli) have not made the folder yet.
    QDir().mkpath(folder);
    m_file = std::make_unique<QSaveFile>(path);
    // Written beside the final name and renamed only when complete and checked, so a broken
    // transfer never leaves a file that looks like firmware.
    m_file->setDirectWriteFallback(false);
    m_fileHash.reset();
    m_fileSize = 0;
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    m_file.reset();
    return false;
}

void MyFtp::startRequest(const QUrl& url)
{
    m_abortReason.clear();
    // A kept FTP connection whose server has gone since is not noticed: the request would
    // wait on it until the stall time-out. A fresh login per request costs little.
    m_manager->clearConnectionCache();
    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::readyRead, this, &MyFtp::httpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &MyFtp::httpFinished);
    m_stallTimer.start();
}

void MyFtp::httpReadyRead()
{
    if (!m_reply)
        return;
    m_stallTimer.start();
    const QByteArray data = m_reply->readAll();
    qDebug() << "httpReadyRead";
    if (m_requestKind == DescribeRequest) {
        m_describeData.append(data);
        if (m_describeData.size() > FirmwareDescription::MaxSize) {
            qWarning() << "firmware description refused: larger than"
                       << FirmwareDescription::MaxSize << "bytes";
            abortWith(tr("The firmware server sent a description that cannot be read"));
        }
        return;
    }
    m_fileHash.addData(data);
    m_fileSize += data.size();
    if (m_file->write(data) != data.size()) {
        qWarning().noquote() << "firmware download: cannot write" << m_file->fileName();
        abortWith(tr("The firmware cannot be saved on this computer"));
    }
}

void MyFtp::requestStalled()
{
    qWarning() << "firmware request: no data for" << StallTimeoutMs << "ms";
    abortWith(tr("The firmware server does not answer"));
}

void MyFtp::abortWith(const QString& reason)
{
    m_abortReason = reason;
    if (m_reply)
        m_reply->abort();
}

void MyFtp::httpFinished()
{
    if (!m_reply)
        return;
    m_stallTimer.stop();
    const QNetworkReply::NetworkError error = m_reply->error();
    qDebug().noquote() << "httpFinished" << errorName(error);
    if (!m_abortReason.isEmpty()) {
        failRequest(m_abortReason);
        return;
    }
    if (error != QNetworkReply::NoError) {
        logNetworkError(error);
        failRequest(networkFailureText(error));
        return;
    }
    if (m_requestKind == DescribeRequest)
        finishDescription();
    else
        finishDownload();
}

void MyFtp::finishDescription()
{
    releaseReply();
    m_busy = false;
    if (!m_description.read(m_describeData)) {
        qDebug() << "document is not object";
        emit checkFailed(tr("The firmware server sent a description that cannot be read"));
        return;
    }
    qDebug().noquote() << "====" << m_description.name << m_description.ver << m_description.info;
    if (!FirmwareDescription::isNewerVersion(m_currentVersion, m_description.ver)) {
        emit info(QStringLiteral("null"), QString(), QStringLiteral(""));
        return;
    }
    if (!FirmwareDescription::isBareFileName(m_description.name)) {
        qWarning().noquote() << "firmware offer refused: not a plain file name:"
                             << m_description.name;
        m_description.name.clear();
        emit checkFailed(tr("The firmware server offered a file that cannot be downloaded"));
        return;
    }
    m_offered = true;
    emit info(m_description.name, m_description.ver, m_description.info);
}

void MyFtp::finishDownload()
{
    if (m_fileSize == 0) {
        qWarning() << "firmware download refused: the file is empty";
        failRequest(tr("The downloaded firmware is damaged"));
        return;
    }
    if (!m_description.matchesHash(m_fileHash.result())) {
        qWarning().noquote() << "firmware download refused: SHA-256" << m_fileHash.result().toHex()
                             << "instead of" << m_description.sha256Hex;
        failRequest(tr("The downloaded firmware is damaged"));
        return;
    }
    const QString path = m_file->fileName();
    const bool saved = m_file->commit();
    m_file.reset();
    if (!saved) {
        qWarning().noquote() << "firmware download: cannot save" << path;
        failRequest(tr("The firmware cannot be saved on this computer"));
        return;
    }
    releaseReply();
    m_busy = false;
    emit downloadComplete(QFileInfo(path).absoluteFilePath());
}

void MyFtp::failRequest(const QString& reason)
{
    releaseReply();
    // An uncommitted save file removes what it wrote.
    m_file.reset();
    m_busy = false;
    if (m_requestKind == DescribeRequest)
        emit checkFailed(reason);
    else
        emit downloadFailed(reason);
}

void MyFtp::releaseReply()
{
    m_stallTimer.stop();
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->close();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void MyFtp::logNetworkError(QNetworkReply::NetworkError error) const
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        qDebug() << "httpFinished ConnectionRefusedError ";
        break;
    case QNetworkReply::HostNotFoundError:
        qDebug() << "httpFinished HostNotFoundError ";
        break;
    case QNetworkReply::AuthenticationRequiredError:
        qDebug() << "httpFinished AuthenticationRequiredError ";
        break;
    default:
        qDebug() << "httpFinished other Error ";
        break;
    }
}

QString MyFtp::networkFailureText(QNetworkReply::NetworkError error) const
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
        return tr("The firmware server cannot be reached");
    case QNetworkReply::AuthenticationRequiredError:
        return tr("The firmware server refused the login");
    case QNetworkReply::ContentNotFoundError:
        return tr("The firmware server does not have the firmware");
    default:
        return tr("The firmware server cannot be reached");
    }
}
