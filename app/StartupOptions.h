#pragma once

#include <QString>
#include <QStringList>

/// The editor's command line. Parsed before the application object exists, so that
/// --version and --help print and end without touching the display or the log. Qt's own
/// options (-platform, -style, -session, ...) are not checked here: they stay in argv for
/// QApplication.
class StartupOptions
{
public:
    static StartupOptions parse(const QStringList& arguments);

    bool showVersion = false;
    bool showHelp = false;
    bool demo = false;
    QString settingsFile;
    /// Preset files named on the command line (a file manager's "Open with" hands them
    /// over), as absolute paths: a running editor has another working folder.
    QStringList presetFiles;
    /// Empty when the command line is valid.
    QString error;

    /// Points the settings, and the remembered language with them, at settingsFile when
    /// one was given: one file then holds all the editor keeps.
    void applySettingsFile() const;

    static QString helpText();
    static QString versionText();
};
