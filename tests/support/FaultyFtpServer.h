#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// A firmware server that misbehaves as told (support/faulty_ftp_server.py: silent, slow,
/// lying about a file's length, dropping the connection), on 127.0.0.1 with any account. The
/// test puts the description and the firmware at the editor's server paths. Stopped when the
/// helper goes.
class FaultyFtpServer
{
public:
    ~FaultyFtpServer();

    /// Starts the server with the script's `options` ("--silent", "--send", "32768", ...);
    /// false, with a warning, when it does not report its port within 10 s.
    bool start(const QStringList& options);
    void stop();
    quint16 port() const { return m_port; }

    void publishDescription(const QByteArray& json);
    void publishFile(const QString& name, const QByteArray& bytes);

    /// Points the Firmware/* settings of the file in use at this server.
    void configureSettings() const;
    /// Writes Firmware/* settings naming this server into the INI file `path`.
    void writeSettingsFile(const QString& path) const;

private:
    QString folder() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
