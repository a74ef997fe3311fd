#pragma once

#include <QPointer>
#include <QStringList>

class QMessageBox;
class QWidget;

/// Names the settings that did not stick after a configuration write, in a window-modal
/// message box opened with open(), so that nothing waits for the user. A later mismatch
/// replaces the text of a box still shown instead of stacking another.
class WriteMismatchBox
{
public:
    explicit WriteMismatchBox(QWidget* parent) : m_parent(parent) {}
    ~WriteMismatchBox();

    /// Shows the first WriteVerifier::kListedDifferences of @p lines, then "and N more".
    void show(const QStringList& lines);

private:
    QWidget* m_parent;
    QPointer<QMessageBox> m_box;
};
