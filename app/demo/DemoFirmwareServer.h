#pragma once

#include "app/demo/FtpServerProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// The firmware server of `quintrel-editor --demo`: a private FTP server on 127.0.0.1 that
/// offers a demo firmware made here (a few KiB of a recognisable pattern, with its SHA-256 in
/// the description), newer than the simulator's. This run's firmware check is pointed at it
/// through in-memory settings; the settings file is not changed.
class DemoFirmwareServer
{
public:
    /// The version the demo server offers: newer than quintrel-sim's default 1.2.3.
    static QString offeredVersion() { return QStringLiteral("1.3.0"); }
    static QString firmwareName() { return QStringLiteral("quintrel-m70-demo-1.3.0.bin"); }
    /// The demo firmware: a 64-byte text header naming it, then a counting pattern.
    static QByteArray firmware();

    /// Prepares the folder, starts the server and points the Firmware/* settings of this run
    /// at it. False, with a warning in the log, when something fails.
    bool start();
    void stop();

    quint16 port() const { return m_server.port(); }

private:
    bool prepareFolder(const QString& root);

    QTemporaryDir m_dir;
    FtpServerProcess m_server;
};
