#pragma once

#include "app/QuitPrompt.h"

class QWidget;

/// QuitPrompt as a window-modal QMessageBox: "Save", "Don't Save" and "Cancel".
class WidgetQuitPrompt : public QuitPrompt
{
public:
    explicit WidgetQuitPrompt(QWidget* owner) : m_owner(owner) {}

    void ask(std::function<void(Answer)> answered) override;

private:
    QWidget* m_owner;
};
