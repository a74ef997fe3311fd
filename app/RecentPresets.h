#pragma once

#include <QString>
#include <QStringList>

/// The presets last opened or saved, newest first, as File offers them again. Kept in the
/// settings (File/RecentPresets); File/RecentPresetCount (default 8, 0 turns the list off)
/// says how many.
class RecentPresets
{
public:
    static constexpr int DefaultCount = 8;
    static constexpr int MaxCount = 30;

    /// The kept paths that still name a file, newest first, at most count().
    static QStringList paths();
    /// Puts @p path first (as an absolute path; once, however often it was used) and drops
    /// the oldest beyond count().
    static void add(const QString& path);
    /// Takes @p path out, for a preset that no longer opens.
    static void remove(const QString& path);
    static int count();
};
