#pragma once

#include <functional>

/// Asks the user what to do with unsaved changes when the window closes. The real
/// implementation shows a window-modal message box; tests answer it themselves.
class QuitPrompt
{
public:
    enum class Answer
    {
        Save,
        Discard,
        Cancel
    };

    virtual ~QuitPrompt() = default;

    /// Shows the question and returns at once; @p answered runs later with the user's
    /// choice. Must not block: the scene stays live while the question is shown.
    virtual void ask(std::function<void(Answer)> answered) = 0;
};
