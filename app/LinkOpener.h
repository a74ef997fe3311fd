#pragma once

#include <QString>

/// Opens the web addresses of the menus and dialogs in the system's browser.
class LinkOpener
{
public:
    /// Opens the address of the Links/<name> setting; false (and one log line) when the
    /// setting holds no valid address or the system cannot open it.
    static bool open(const QString& name);
};
