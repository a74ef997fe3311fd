#include "i18n/LanguageSetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString s_filePath;
const QString kKey = QStringLiteral("Setting/Language");

bool isWritableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// A Profiles folder that does not exist yet can be made where the executable's folder is
// writable.
bool canHoldProfiles(const QString& executableDir)
{
    const QString profiles = executableDir + QStringLiteral("/Profiles");
    if (QFileInfo::exists(profiles))
        return isWritableFolder(profiles);
    return isWritableFolder(executableDir);
}

} // namespace

void LanguageSetting::setFilePath(const QString& path)
{
    s_filePath = path;
}

QString LanguageSetting::filePath()
{
    if (!s_filePath.isEmpty())
        return s_filePath;
    return placeFor(QCoreApplication::applicationDirPath());
}

QString LanguageSetting::placeFor(const QString& executableDir)
{
    if (canHoldProfiles(executableDir))
        return executableDir + QStringLiteral("/Profiles/setting.ini");
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/setting.ini");
}

QString LanguageSetting::read()
{
    return QSettings(filePath(), QSettings::IniFormat).value(kKey).toString();
}

void LanguageSetting::write(const QString& code)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kKey, code);
}
