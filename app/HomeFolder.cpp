#include "app/HomeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

bool isFolder(const QByteArray& path)
{
    return !path.isEmpty() && QFileInfo(QFile::decodeName(path)).isDir();
}

/// A folder only this user may enter, kept after the run so that what the program wrote
/// there can still be found (its name is in the line on standard error).
QByteArray privateTemporaryFolder()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quintrel-home-XXXXXX"));
    if (!dir.isValid())
        return QByteArray();
    dir.setAutoRemove(false);
    return QFile::encodeName(dir.path());
}

} // namespace

void HomeFolder::ensure(const char* program)
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    ensure(program, fromPasswordDatabase());
}

QString HomeFolder::ensure(const char* program, const QByteArray& passwordDatabaseHome)
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return QString();
    QString line;
    if (isFolder(passwordDatabaseHome)) {
        qputenv("HOME", passwordDatabaseHome);
        line = QStringLiteral("%1: HOME is not set; using %2, the home folder the password "
                              "database gives")
                   .arg(QLatin1String(program), QFile::decodeName(passwordDatabaseHome));
    } else if (const QByteArray temporary = privateTemporaryFolder(); !temporary.isEmpty()) {
        qputenv("HOME", temporary);
        line = QStringLiteral("%1: HOME is not set and the password database names no home "
                              "folder; using the private temporary folder %2 for this run")
                   .arg(QLatin1String(program), QFile::decodeName(temporary));
    } else {
        line = QStringLiteral("%1: HOME is not set, the password database names no home "
                              "folder and no temporary folder can be made; settings and logs "
                              "go to the root folder")
                   .arg(QLatin1String(program));
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return line;
}

QByteArray HomeFolder::fromPasswordDatabase()
{
    // getpwuid_r needs a buffer of a size the system suggests; 16 KiB is more than any entry.
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    QByteArray buffer(16384, '\0');
    if (getpwuid_r(getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found ||
        !found->pw_dir)
        return QByteArray();
    return QByteArray(found->pw_dir);
}
