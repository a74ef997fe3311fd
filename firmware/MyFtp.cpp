/*
 * Checks an FTP server for newer firmware and downloads what it offers, driven by the reply's
 * signals and two timers. Check and download share one reply, one busy flag and one request kind,
 * so the handlers serve both and branch on the kind. A check that ends in an offer is what lets a
 * download start. Downloaded data is hashed and counted while it is written to a temporary file,
 * and checked before that file gets its final name. An abort from this side comes back through
 * httpFinished, which reports the reason stored beforehand.
 */
#include "firmware/MyFtp.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <limits>

namespace {

const char* errorName(QNetworkReply::NetworkError error)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    // valueToKey gives null for a value that is no enumerator, and the result is streamed to the
    // log as a C string.
    return name ? name : "UnknownError";
}

} // namespace

MyFtp::MyFtp(ServerSource server, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_manager(new QNetworkAccessManager(this))
{
    // An application-wide HTTP proxy cannot carry FTP.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(m_limits.stallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &MyFtp::requestStalled);
    // No interval is set here, since requestLimitMs works out the limit for each request.
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &MyFtp::requestTooSlow);
}

MyFtp::~MyFtp()
{
    if (m_reply) {
        // Disconnected first, because abort emits finished and httpFinished must not run on an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void MyFtp::setCurrentVersion(const QString& version)
{
    m_currentVersion = version;
}

void MyFtp::setLimits(const Limits& limits)
{
    m_limits = limits;
    // If the stall timer is running, this restarts it with the new interval. A running deadline
    // keeps its old value until a newly announced length recalculates it.
    m_stallTimer.setInterval(limits.stallMs);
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
    // An earlier offer lapses as soon as a new check is asked for, even if that check then fails.
    m_offered = false;
    m_describeData.clear();
    if (m_currentVersion.isEmpty()) {
        // Without the controller's version no offer can be judged, and nothing could be
        // flashed anyway.
        qInfo() << "firmware check refused: no controller is connected";
        m_requestKind = DescribeRequest;
        emit showDialog();
        emit checkFailed(tr("No controller is connected"));
        return;
    }
    m_busy = true;
    emit showDialog();
    // The deferred start runs only if its number is still current. If a check takes number 5 and
    // is cancelled within the 50 ms, the count is 6 when the timer fires and no request starts.
    const int generation = ++m_generation;
    QTimer::singleShot(50, this, [this, generation] {
        if (generation == m_generation)
            startRequest(firmwareUrl(DescribeRequest));
    });
    qInfo() << "download describe";
}

void MyFtp::cancel()
{
    if (!m_busy)
        return;
    qInfo() << "firmware request cancelled";
    ++m_generation;
    // The reply goes before the file, so no late readyRead can reach httpReadyRead and write to a
    // file that is gone.
    releaseReply();
    // An uncommitted save file removes what it wrote.
    m_file.reset();
    m_busy = false;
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
    // This also records the request kind, so it must come before openOutputFile: a failure there
    // then ends in downloadFailed, not checkFailed.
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
    // Decoded mode takes the settings literally, so a percent sign in a user name or password
    // stays a percent sign and starts no escape.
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
    // Only the last part of the URL path is used, so /firmware/kalvor/kv31/a.bin is saved as a.bin
    // directly in the data folder.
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
    m_announcedSize = -1;
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    m_file.reset();
    return false;
}

void MyFtp::startRequest(const QUrl& url)
{
    // A reason left from an earlier aborted request would make httpFinished report this one as
    // failed.
    m_abortReason.clear();
    // A kept FTP connection whose server has gone since is not noticed: the request would
    // wait on it until the stall time-out. A fresh login per request costs little.
    m_manager->clearConnectionCache();
    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::readyRead, this, &MyFtp::httpReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &MyFtp::httpFinished);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &MyFtp::takeAnnouncedSize);
    startRequestTimers();
}

void MyFtp::startRequestTimers()
{
    m_stallTimer.start();
    // The clock starts together with the deadline, so takeAnnouncedSize can later subtract the
    // time already used.
    m_requestClock.start();
    m_deadlineTimer.start(requestLimitMs());
}

// A download may take longer the more there is of it; the length counted is the server's
// (from its SIZE answer) or else the description's.
int MyFtp::requestLimitMs() const
{
    if (m_requestKind == DescribeRequest)
        return m_limits.checkMs;
    qint64 announced = m_announcedSize;
    if (announced < 0 && m_description.hasSize)
        announced = m_description.size;
    // With the default limits, 512000 announced bytes are 500 KiB, which adds 500000 ms to the
    // base 60000. The division comes first, so a last part below 1 KiB adds nothing. An unknown
    // length of -1 counts as 0, and the sum is capped because QTimer takes an int.
    const qint64 perSize = qMax<qint64>(announced, 0) / 1024 * m_limits.downloadMsPerKiB;
    return int(qMin<qint64>(m_limits.downloadMs + perSize, std::numeric_limits<int>::max()));
}

void MyFtp::takeAnnouncedSize()
{
    if (!m_reply || m_requestKind != FirmwareRequest)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // metaDataChanged can come more than once; an unchanged length leaves the deadline alone.
    if (!length.isValid() || m_announcedSize == length.toLongLong())
        return;
    m_announcedSize = length.toLongLong();
    qDebug() << "firmware download: the server announces" << m_announcedSize << "bytes";
    // The limit still counts from the start of the request: 560000 ms in total with 2000 ms used
    // leaves 558000. If the time is already used up, the timer fires as soon as the event loop
    // runs.
    m_deadlineTimer.start(int(qMax<qint64>(requestLimitMs() - m_requestClock.elapsed(), 0)));
}

void MyFtp::httpReadyRead()
{
    if (!m_reply)
        return;
    // Arriving data restarts the stall time only. The deadline runs on, so a slow trickle cannot
    // keep a request alive for ever.
    m_stallTimer.start();
    const QByteArray data = m_reply->readAll();
    qDebug() << "httpReadyRead";
    if (m_requestKind == DescribeRequest) {
        m_describeData.append(data);
        // Checked on each arrival, so an endless description is stopped early; one of exactly
        // MaxSize bytes passes.
        if (m_describeData.size() > FirmwareDescription::MaxSize) {
            qWarning() << "firmware description refused: larger than"
                       << FirmwareDescription::MaxSize << "bytes";
            abortWith(tr("The firmware server sent a description that cannot be read"));
        }
        return;
    }
    m_fileHash.addData(data);
    m_fileSize += data.size();
    // A short write, such as on a full disk, ends the download at once.
    if (m_file->write(data) != data.size()) {
        qWarning().noquote() << "firmware download: cannot write" << m_file->fileName();
        abortWith(tr("The firmware cannot be saved on this computer"));
    }
}

// Qt's FTP client does not notice a server that closes the connection in the middle of a
// file: the transfer just stops. Data that stops after it began is therefore reported as the
// lost connection it almost always is; a server that never sent anything does not answer.
void MyFtp::requestStalled()
{
    const qint64 received = m_requestKind == DescribeRequest ? m_describeData.size() : m_fileSize;
    qWarning() << "firmware request: no data for" << m_limits.stallMs << "ms after" << received
               << "bytes";
    abortWith(received > 0 ? tr("The connection to the firmware server was dropped")
                           : tr("The firmware server does not answer"));
}

void MyFtp::requestTooSlow()
{
    qWarning() << "firmware request: not done after" << m_requestClock.elapsed() << "ms, at"
               << (m_requestKind == DescribeRequest ? m_describeData.size() : m_fileSize)
               << "bytes";
    abortWith(tr("The firmware server is too slow"));
}

void MyFtp::abortWith(const QString& reason)
{
    // Must be set before the abort, which emits finished and so runs httpFinished before it
    // returns. By then the reply and file may be released, so callers do nothing more with them.
    m_abortReason = reason;
    if (m_reply)
        m_reply->abort();
}

void MyFtp::httpFinished()
{
    if (!m_reply)
        return;
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    const QNetworkReply::NetworkError error = m_reply->error();
    qDebug().noquote() << "httpFinished" << errorName(error);
    // Tested before the network error: an abort from this side also sets one, and its general text
    // would hide the real reason.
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
    // The reply is released and the busy flag cleared before any signal, so a slot may start the
    // next request directly.
    releaseReply();
    m_busy = false;
    if (!m_description.read(m_describeData)) {
        qDebug() << "document is not object";
        emit checkFailed(tr("The firmware server sent a description that cannot be read"));
        return;
    }
    qDebug().noquote() << "====" << m_description.name << m_description.ver << m_description.info;
    // Versions are compared before the name is checked, so a description that offers nothing newer
    // is not reported as a failure over its file name.
    if (!FirmwareDescription::isNewerVersion(m_currentVersion, m_description.ver)) {
        emit info(QString(), QString(), QStringLiteral(""));
        return;
    }
    // The name is appended to the server path and also names the local file, so it must not carry
    // a path of its own.
    if (!FirmwareDescription::isBareFileName(m_description.name)) {
        qWarning().noquote() << "firmware offer refused: not a plain file name:"
                             << m_description.name;
        m_description.name.clear();
        emit checkFailed(tr("The firmware server offered a file that cannot be downloaded"));
        return;
    }
    // Set before the signal, so a slot connected to info can call downloadFir at once.
    m_offered = true;
    emit info(m_description.name, m_description.ver, m_description.info);
}

// A transfer can end with the server's "complete" after part of the file (a server that
// lost its file half way, a proxy): what arrived is measured against every length and hash
// that was announced for it.
bool MyFtp::isWholeDownload()
{
    // Reads the length once more, so the checks below use what the finished reply holds.
    takeAnnouncedSize();
    if (m_fileSize == 0) {
        qWarning() << "firmware download refused: the file is empty";
        return false;
    }
    // -1 means the server announced no length, and the comparison is skipped.
    if (m_announcedSize >= 0 && m_fileSize != m_announcedSize) {
        qWarning() << "firmware download refused:" << m_fileSize << "bytes instead of the"
                   << m_announcedSize << "the server announced";
        return false;
    }
    if (!m_description.matchesSize(m_fileSize)) {
        qWarning() << "firmware download refused:" << m_fileSize << "bytes instead of the"
                   << m_description.size << "the description names";
        return false;
    }
    if (!m_description.matchesHash(m_fileHash.result())) {
        qWarning().noquote() << "firmware download refused: SHA-256" << m_fileHash.result().toHex()
                             << "instead of" << m_description.sha256Hex;
        return false;
    }
    return true;
}

void MyFtp::finishDownload()
{
    if (!isWholeDownload()) {
        failRequest(tr("The downloaded firmware is damaged"));
        return;
    }
    // One announced length or hash is enough, since isWholeDownload has already compared the data
    // with it. With none of them, only the limits' setting lets the file be kept.
    const bool verifiable =
        m_announcedSize >= 0 || m_description.hasSize || m_description.hasSha256;
    if (!verifiable && !m_limits.allowUnverifiedDownload) {
        qWarning() << "firmware download refused: neither a length nor a hash was announced, "
                      "so it may be incomplete (Firmware/AllowUnverifiedDownload allows it)";
        failRequest(tr("The firmware server gave no length or hash to check the download by"));
        return;
    }
    // The name is read now because the file object is gone before the path is reported.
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
    // The signal comes last, when the state is idle again, so a slot may retry straight away.
    if (m_requestKind == DescribeRequest)
        emit checkFailed(reason);
    else
        emit downloadFailed(reason);
}

void MyFtp::releaseReply()
{
    // httpFinished has stopped the timers already, but takeAnnouncedSize, called from
    // isWholeDownload, may have started the deadline again.
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    if (!m_reply)
        return;
    // Disconnected before closing, so nothing the reply still emits reaches this object.
    m_reply->disconnect(this);
    m_reply->close();
    // This can run inside the reply's own finished signal, where deleting the sender directly
    // would crash.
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
    // A closed connection gets the same text as a stall after data began, since both mean the
    // transfer broke off. Errors not listed here are reported as an unreachable server.
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return tr("The connection to the firmware server was dropped");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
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
