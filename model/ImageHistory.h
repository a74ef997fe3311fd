#pragma once

#include "model/DataManagement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUndoStack>

/// Undo and redo over every change of the configuration image, and whether the image differs
/// from the state last saved, opened, written or read.
///
/// The history is DataManagement's change observer. What changes within one turn of the
/// event loop becomes one step, so a function page fill that calls several batch operations
/// is undone at once. Consecutive edits of one field merge into one step while they follow
/// each other within kMergeWindowMs, so the keystrokes of "127" are one step. Each step keeps
/// the whole state before and after it (DataManagement::State); undoing and redoing put it
/// back and refresh every page through s_updateDate.
class ImageHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stateChanged)
    Q_PROPERTY(bool modified READ isModified NOTIFY stateChanged)
public:
    /// Steps kept; older ones are dropped, which bounds the memory.
    static constexpr int kStepLimit = 256;
    static constexpr qint64 kMergeWindowMs = 1500;

    explicit ImageHistory(DataManagement& data, QObject* parent = nullptr);
    ~ImageHistory() override;

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    int stepCount() const { return m_stack.count(); }
    /// True while the image differs from the one last marked saved.
    bool isModified() const;

    /// Takes the current image as saved: written to a file or the controller, opened from a
    /// file or read from the controller.
    void markSaved();

public slots:
    void undo();
    void redo();
    /// Records the changes of the current turn of the event loop now instead of at its end.
    void flush();

signals:
    void stateChanged();

private:
    friend class ImageStep;

    void onImageChanged(const QString& fieldKey);
    void apply(const DataManagement::State& state);

    DataManagement& m_data;
    QUndoStack m_stack;
    QElapsedTimer m_clock;
    DataManagement::State m_recorded;
    QByteArray m_savedImage;
    QString m_pendingKey;
    bool m_pending = false;
    bool m_applying = false;
    bool m_mergeClosed = false;
};
