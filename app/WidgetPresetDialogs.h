#pragma once

#include "app/PresetDialogs.h"

#include <QPointer>

class QWidget;

/// The preset dialogs on Qt Widgets: QFileDialog for the file names and a window-modal
/// QMessageBox, opened without a nested event loop, for a failed save or open. All of them are
/// owned by the given window.
class WidgetPresetDialogs : public PresetDialogs
{
public:
    explicit WidgetPresetDialogs(QWidget* owner);

    QString askSaveFileName() override;
    QString askOpenFileName() override;
    /// The open dialog's filters: both preset forms together, each alone, every file.
    static QString openFilter();
    void showSaveError(const QString& path, const QString& reason) override;
    void showOpenError(const QString& path, const QString& reason) override;

private:
    void showFailure(const QString& title, const QString& text, const QString& reason);

    QPointer<QWidget> m_owner;
};
