#pragma once

#include "app/QuitPrompt.h"

#include <functional>
#include <memory>

class DataManagement;
class ImageHistory;
class PresetSession;

/// Keeps the window from closing over unsaved changes: asks through a QuitPrompt whether to
/// save them as a preset, quit without saving or stay. Only a close by the user comes here; a
/// termination signal quits the application without a window close.
class CloseGuard
{
public:
    CloseGuard(DataManagement& data, ImageHistory& history, PresetSession& presets,
               std::unique_ptr<QuitPrompt> prompt);

    /// True when the window may close now. Otherwise the prompt is open, and its answer
    /// closes the window through @p closeWindow (after a successful save, or without one) or
    /// leaves everything as it is.
    bool mayClose(std::function<void()> closeWindow);

    void setPrompt(std::unique_ptr<QuitPrompt> prompt) { m_prompt = std::move(prompt); }

private:
    void onAnswer(QuitPrompt::Answer answer, const std::function<void()>& closeWindow);
    void closeAnyway(const std::function<void()>& closeWindow);

    DataManagement& m_data;
    ImageHistory& m_history;
    PresetSession& m_presets;
    std::unique_ptr<QuitPrompt> m_prompt;
    bool m_closing = false;
};
