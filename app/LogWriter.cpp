#include "app/LogWriter.h"

void installLogHandler(const QString& folderName, int maxFiles, bool keepOpen)
{
    Q_UNUSED(folderName)
    Q_UNUSED(maxFiles)
    Q_UNUSED(keepOpen)
}
