/*
 * Keeps the preset paths in the settings alone: every call reads the list afresh, and changes are
 * made on a copy that is then written back.
 */
#include "app/RecentPresets.h"

#include "app/AppSettings.h"

#include <QFileInfo>

namespace {

const QString ListKey = QStringLiteral("File/RecentPresets");
const QString CountKey = QStringLiteral("File/RecentPresetCount");

QStringList stored()
{
    return AppSettings().value(ListKey).toStringList();
}

void store(const QStringList& paths)
{
    AppSettings().setValue(ListKey, paths);
}

} // namespace

int RecentPresets::count()
{
    bool isNumber = false;
    const int value = AppSettings().value(CountKey).toInt(&isNumber);
    // A missing or non-numeric entry gives 8, while -3 becomes 0 and 100 becomes 30.
    return isNumber ? qBound(0, value, MaxCount) : DefaultCount;
}

QStringList RecentPresets::paths()
{
    QStringList existing;
    for (const QString& path : stored()) {
        if (QFileInfo(path).isFile())
            existing << path;
    }
    // Cut after the filtering, so that a stored path whose file is gone takes no place from a
    // usable one.
    return existing.mid(0, count());
}

void RecentPresets::add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = stored();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    // With a count of 0 this stores an empty list, dropping earlier entries too.
    store(paths.mid(0, count()));
}

void RecentPresets::remove(const QString& path)
{
    QStringList paths = stored();
    if (paths.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
        store(paths);
}
