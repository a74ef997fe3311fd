#pragma once

#include "app/demo/FtpServerProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A firmware server for one test: pyftpdlib on 127.0.0.1 with one account, serving a
/// temporary folder in which the test puts the description and the firmware files at the
/// editor's server paths. Stopped by its process id when the helper goes.
class FirmwareServer
{
public:
    static QString user() { return QStringLiteral("quintrel-test"); }
    static QString password() { return QStringLiteral("pass word:@/1"); }

    /// Starts the server (<= 10 s); false, with a warning, when it does not come up.
    bool start();
    void stop();
    quint16 port() const { return m_server.port(); }

    /// Puts `json` as the description and `bytes` as the file `name` beside it.
    void publishDescription(const QByteArray& json);
    void publishFile(const QString& name, const QByteArray& bytes);

    /// A description document with these values; with `sha256` (raw bytes) when not empty,
    /// and "size" when `size` is not negative.
    static QByteArray description(const QString& name, const QString& ver, const QString& info,
                                  const QByteArray& sha256 = QByteArray(), qint64 size = -1);

    /// Points the Firmware/* settings of the file in use at this server.
    void configureSettings() const;
    /// Writes Firmware/* settings naming this server into the INI file `path` (for another
    /// process, through --settings).
    void writeSettingsFile(const QString& path) const;

private:
    QString folder() const;

    QTemporaryDir m_dir;
    FtpServerProcess m_server;
};
