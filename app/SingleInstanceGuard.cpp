#include "app/SingleInstanceGuard.h"

bool SingleInstanceGuard::isAnotherInstanceRunning(const QString& key)
{
    Q_UNUSED(key)
    return false;
}
