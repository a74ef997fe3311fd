#pragma once

#include "app/QuitPrompt.h"

#include <functional>

/// The question on closing with unsaved changes, for tests: records that it was asked and
/// keeps the callback until the test answers.
class FakeQuitPrompt : public QuitPrompt
{
public:
    int asked = 0;

    void ask(std::function<void(Answer)> answered) override
    {
        ++asked;
        m_answered = std::move(answered);
    }

    /// Answers the open question; false when none is open.
    bool answer(Answer answer)
    {
        if (!m_answered)
            return false;
        auto answered = std::move(m_answered);
        m_answered = nullptr;
        answered(answer);
        return true;
    }

private:
    std::function<void(Answer)> m_answered;
};
