#include "app/CloseGuard.h"

#include "app/PresetSession.h"
#include "model/ImageHistory.h"

#include <QDebug>

CloseGuard::CloseGuard(DataManagement& data, ImageHistory& history, PresetSession& presets,
                       std::unique_ptr<QuitPrompt> prompt)
    : m_data(data), m_history(history), m_presets(presets), m_prompt(std::move(prompt))
{
}

bool CloseGuard::mayClose(std::function<void()> closeWindow)
{
    m_history.flush();
    if (m_closing || !m_history.isModified())
        return true;
    m_prompt->ask(
        [this, closeWindow](QuitPrompt::Answer answer) { onAnswer(answer, closeWindow); });
    return false;
}

void CloseGuard::onAnswer(QuitPrompt::Answer answer, const std::function<void()>& closeWindow)
{
    switch (answer) {
    case QuitPrompt::Answer::Save:
        // A cancelled or failed save keeps the editor open with the changes.
        if (m_presets.save(m_data)) {
            m_history.markSaved();
            closeAnyway(closeWindow);
        }
        break;
    case QuitPrompt::Answer::Discard:
        qInfo() << "quitting without saving the changed configuration";
        closeAnyway(closeWindow);
        break;
    case QuitPrompt::Answer::Cancel:
        break;
    }
}

void CloseGuard::closeAnyway(const std::function<void()>& closeWindow)
{
    m_closing = true;
    if (closeWindow)
        closeWindow();
    // The window is not closed for good (a test's scene, say): the next close asks again.
    m_closing = false;
}
