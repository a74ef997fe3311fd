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

// Below /usr lie the folders the package system owns. One may be writable (as root), but a
// file put there is no one's: the next package update leaves it behind or removes it, and it
// would hold the language for every user.
bool isSystemFolder(const QString& dir)
{
    const QFileInfo info(dir);
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/"));
}

// A Profiles folder that does not exist yet can be made where the executable's folder is
// writable.
bool canHoldProfiles(const QString& executableDir)
{
    if (isSystemFolder(executableDir))
        return false;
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
