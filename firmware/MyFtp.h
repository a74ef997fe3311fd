#pragma once

#include <QObject>
#include <QString>

/// Online firmware check and download.
class MyFtp : public QObject
{
    Q_OBJECT
public:
    explicit MyFtp(QObject* parent = nullptr);

    /// The controller's firmware version as "major.minor.patch".
    void setCurrentVersion(const QString& version);
    QString currentVersion() const { return m_currentVersion; }

signals:
    void downloadComplete(QString path);

private:
    QString m_currentVersion;
};
