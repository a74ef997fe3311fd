#pragma once

#include "firmware/FirmwareDescription.h"
#include "firmware/FirmwareServerSettings.h"

#include <QByteArray>
#include <QCryptographicHash>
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

    /// A request that has had no data for this long is given up.
    static constexpr int StallTimeoutMs = 20000;

    /// Asked for the server at each request: --demo points the check at its own server once
    /// that one has started.
    using ServerSource = std::function<FirmwareServerSettings()>;

    explicit MyFtp(ServerSource server, QObject* parent = nullptr);
    ~MyFtp() override;

    /// The controller's firmware version as "major.minor.patch"; empty until read.
    void setCurrentVersion(const QString& version);
    QString currentVersion() const { return m_currentVersion; }

    /// The last description the server gave.
    const FirmwareDescription& description() const { return m_description; }
    /// True from the start of a check or download until its outcome signal.
    bool isBusy() const { return m_busy; }

    /// The server path of the description, and of a firmware file beside it.
    static QString describePath();
    static QString firmwarePath(const QString& name);

public slots:
    /// Starts a check: showDialog, then info or checkFailed. Ignored while a request runs.
    void checkOnLineFirmware();
    /// Downloads the firmware of the last offer: downloadComplete or downloadFailed.
    /// Ignored while a request runs.
    void downloadFir();

signals:
    void showDialog();
    /// The offer when it is newer; otherwise name "null", a null version and "".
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

private:
    QUrl firmwareUrl(RequestKind kind);
    bool openOutputFile(const QUrl& url);
    void startRequest(const QUrl& url);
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
    QTimer m_stallTimer;
    bool m_busy = false;
    /// True once the last check offered its firmware: only an offer is downloaded.
    bool m_offered = false;
    /// Set when this side ends a request (too large, stalled, unwritable) before aborting it.
    QString m_abortReason;
};
