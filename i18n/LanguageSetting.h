#pragma once

#include <QString>

/// The file that remembers the interface language: the settings file given with --settings
/// when there is one (setFilePath); else "Profiles/setting.ini" beside the executable when
/// that folder can be written and is not below /usr (a build tree, a portable folder);
/// otherwise "setting.ini" in the per-user configuration folder. Its one entry is
/// "Setting/Language", "en" or "zh".
class LanguageSetting
{
public:
    /// Points every later lookup at another file (--settings, tests).
    static void setFilePath(const QString& path);
    /// The file in use: the one set with setFilePath, else placeFor the running executable.
    static QString filePath();
    /// Where the file lies for an executable in `executableDir`.
    static QString placeFor(const QString& executableDir);

    /// The remembered language code; empty when the file or the entry is missing.
    static QString read();
    /// Remembers a language code; a file that cannot be written is not reported.
    static void write(const QString& code);
};
