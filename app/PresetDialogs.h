#pragma once

#include <QString>

/// What the preset commands need of the user: a file name to save to or open, and a notice
/// when a save fails or a file cannot be loaded. The real implementation uses the platform's file
/// dialogs and a message box; tests use a fake.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    /// Asks for the file to save a preset to; empty when the user cancels.
    virtual QString askSaveFileName() = 0;
    /// Asks for the preset file to open; empty when the user cancels.
    virtual QString askOpenFileName() = 0;
    /// Tells the user that the preset could not be written to @p path, and why. Must not
    /// block: the scene stays usable while the notice is shown.
    virtual void showSaveError(const QString& path, const QString& reason) = 0;
    /// Tells the user that the file at @p path was not loaded, and why; the same kind of
    /// notice as showSaveError.
    virtual void showOpenError(const QString& path, const QString& reason) = 0;
};
