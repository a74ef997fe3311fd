/*
 * Answers the request for update mode with a warning and an immediate finished().
 */
#include "sim/UnavailableUpdateMode.h"

#include <QDebug>

void UnavailableUpdateMode::begin()
{
    qWarning() << "quintrel-sim: update mode is not available; staying in normal mode";
    emit finished();
}
