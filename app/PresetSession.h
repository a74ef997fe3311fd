#pragma once

#include "app/PresetDialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class DataManagement;

/// The scene's "Open", "Save" and "Save As" commands: asks for file names, remembers the
/// path of the last save and moves the configuration between DataManagement and preset
/// files (PresetFile).
class PresetSession
{
public:
    explicit PresetSession(std::unique_ptr<PresetDialogs> dialogs);

    /// Saves to the path of the last save; asks for one first when there is none yet. True
    /// when the preset was written.
    bool save(const DataManagement& data);
    /// Always asks for a path, remembers it and saves there; true when written.
    bool saveAs(const DataManagement& data);
    /// Asks for a preset file and loads it into @p data: a preset record, or a JSON document
    /// as quintrel-cli exports it (PresetInput tells them apart). The remembered save path
    /// stays as it is; a file that cannot be read leaves @p data untouched, and so does a
    /// damaged record (PresetFile::damage) or a document PresetJson refuses, which the user
    /// is told about. True when @p data was loaded.
    bool openFile(DataManagement& data);
    /// Loads the preset at @p filePath as openFile() loads the one chosen in its dialog: a
    /// file named on the command line or handed over by a later start.
    bool openPath(DataManagement& data, const QString& filePath);

    /// Replaces the dialogs (tests answer them).
    void setDialogs(std::unique_ptr<PresetDialogs> dialogs) { m_dialogs = std::move(dialogs); }
    PresetDialogs& dialogs() { return *m_dialogs; }

    /// Path of the last save (empty until a save dialog was answered).
    QString filePath() const { return m_filePath; }

private:
    bool writePreset(const DataManagement& data);
    bool openDocument(DataManagement& data, const QString& filePath, const QByteArray& json);
    static QString documentRefusal(const QStringList& faults);

    std::unique_ptr<PresetDialogs> m_dialogs;
    QString m_filePath;
};
