#pragma once

#include "firmware/FirmwareDescription.h"
#include "firmware/FirmwareServerSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

/// Online firmware check and download. Asks the firmware server (an FTP server named by the
/// settings handed in) for its description, compares the offered version with the
/// controller's, and on request downloads the firmware into the local data folder. One
/// request runs at a time; every failure reaches the scene as checkFailed or downloadFailed.
class MyFtp : public QObject
{
    Q_OBJECT
public:
    enum RequestKind
    {
        DescribeRequest = 0,
        FirmwareRequest = 1
    };
    Q_ENUM(RequestKind)

    /// How long a request may take, and what a download must be checked against. The owner
    /// takes them from its settings.
    struct Limits
    {
        /// A request that has had no data for this long is given up.
        int stallMs = 20000;
        /// The whole check, however steadily its data comes.
        int checkMs = 30000;
        /// The whole download takes at least this long to be given up, and `msPerKiB` more
        /// for each KiB of the length announced for it (by the server or the description).
        int downloadMs = 60000;
        int downloadMsPerKiB = 1000;
        /// Whether a download may be kept when neither its length was announced nor a hash
        /// named, so nothing shows whether it is whole.
        bool allowUnverifiedDownload = false;
    };

    /// Asked for the server at each request: --demo points the check at its own server once
    /// that one has started.
    using ServerSource = std::function<FirmwareServerSettings()>;

    explicit MyFtp(ServerSource server, QObject* parent = nullptr);
    ~MyFtp() override;

    /// The controller's firmware version as "major.minor.patch"; empty until read.
    void setCurrentVersion(const QString& version);
    void setLimits(const Limits& limits);
    const Limits& limits() const { return m_limits; }
    QString currentVersion() const { return m_currentVersion; }

    /// The last description the server gave.
    const FirmwareDescription& description() const { return m_description; }
    /// True from the start of a check or download until its outcome signal.
    bool isBusy() const { return m_busy; }

    /// The server path of the description, and of a firmware file beside it.
    static QString describePath();
    static QString firmwarePath(const QString& name);

public slots:
    /// Starts a check: showDialog, then info or checkFailed (at once when no controller
    /// version is known). Ignored while a request runs.
    void checkOnLineFirmware();
    /// Downloads the firmware of the last offer: downloadComplete or downloadFailed.
    /// Ignored while a request runs.
    void downloadFir();
    /// Ends the running check or download without an outcome signal (the user closed its
    /// dialog); a partly downloaded file is removed. Nothing happens when none runs.
    void cancel();

signals:
    void showDialog();
    /// The offer when it is newer; otherwise an empty name (which no offer can have: an
    /// offered name is a plain file name), a null version and "".
    void info(QString name, QString ver, QString infoList);
    void downloadComplete(QString filePath);
    /// The check ended without an answer the editor can use; `reason` is for the user.
    void checkFailed(QString reason);
    /// The download ended without a usable file (none is left behind); `reason` is for the
    /// user.
    void downloadFailed(QString reason);

private slots:
    void httpReadyRead();
    void httpFinished();
    void requestStalled();
    void requestTooSlow();
    void takeAnnouncedSize();

private:
    QUrl firmwareUrl(RequestKind kind);
    bool openOutputFile(const QUrl& url);
    void startRequest(const QUrl& url);
    void startRequestTimers();
    int requestLimitMs() const;
    bool isWholeDownload();
    void finishDescription();
    void finishDownload();
    void failRequest(const QString& reason);
    void abortWith(const QString& reason);
    void releaseReply();
    void logNetworkError(QNetworkReply::NetworkError error) const;
    QString networkFailureText(QNetworkReply::NetworkError error) const;

    ServerSource m_server;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    QCryptographicHash m_fileHash{QCryptographicHash::Sha256};
    qint64 m_fileSize = 0;
    RequestKind m_requestKind = DescribeRequest;
    QByteArray m_describeData;
    QString m_currentVersion;
    FirmwareDescription m_description;
    Limits m_limits;
    QTimer m_stallTimer;
    /// Ends a request that goes on too long even while its data keeps coming.
    QTimer m_deadlineTimer;
    QElapsedTimer m_requestClock;
    /// The length the server announced for the running download; -1 while none is known.
    qint64 m_announcedSize = -1;
    /// Counts requests started and cancelled, so a deferred start of a cancelled check is
    /// dropped.
    int m_generation = 0;
    bool m_busy = false;
    /// True once the last check offered its firmware: only an offer is downloaded.
    bool m_offered = false;
    /// Set when this side ends a request (too large, stalled, unwritable) before aborting it.
    QString m_abortReason;
};
