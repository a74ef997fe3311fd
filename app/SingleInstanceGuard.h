#pragma once

#include <QString>

class SingleInstanceGuard
{
public:
    /// True when another instance holds the key; it has then been asked to come to the front.
    static bool isAnotherInstanceRunning(const QString& key);
};
