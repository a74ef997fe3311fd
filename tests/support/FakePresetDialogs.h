#pragma once

#include "app/PresetDialogs.h"

#include <QList>
#include <QPair>
#include <QStringList>

/// Preset dialogs for tests: hands out prepared answers (an empty answer is a cancelled
/// dialog) and records what would have been asked and shown.
class FakePresetDialogs : public PresetDialogs
{
public:
    QStringList saveAnswers;
    QStringList openAnswers;
    int saveAsked = 0;
    int openAsked = 0;
    /// Every failed-save notice: the path and the reason.
    QList<QPair<QString, QString>> saveErrors;
    /// Every notice of a file that was not loaded: the path and the reason.
    QList<QPair<QString, QString>> openErrors;

    QString askSaveFileName() override
    {
        ++saveAsked;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString askOpenFileName() override
    {
        ++openAsked;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    void showSaveError(const QString& path, const QString& reason) override
    {
        saveErrors.append({path, reason});
    }
    void showOpenError(const QString& path, const QString& reason) override
    {
        openErrors.append({path, reason});
    }
};
