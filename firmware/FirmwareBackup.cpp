/*
 * Writes the configuration image to a preset file named after the given time, making its folder
 * first.
 */
#include "firmware/FirmwareBackup.h"

#include "model/PresetFile.h"

#include <QDir>
#include <QStandardPaths>

QString FirmwareBackup::pathFor(const QDateTime& when)
{
    // Quoted parts of the format stand as they are; the rest is date and time down to the second.
    // The folder depends on the organization and application names set in main().
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           when.toString(QStringLiteral("'/before-update-'yyyyMMdd'-'HHmmss'.stm'"));
}

QString FirmwareBackup::save(const QByteArray& image, const QDateTime& when, QString* error)
{
    const QString path = pathFor(when);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot make the folder %1").arg(QFileInfo(path).absolutePath());
        return {};
    }
    if (!PresetFile::write(path, image, error))
        return {};
    return path;
}
