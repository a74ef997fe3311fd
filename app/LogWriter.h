#pragma once

#include <QString>
#include <QtGlobal>

/// Installs the process-wide message handler that writes hourly HTML log files into
/// <app data>/<folderName>, keeping at most maxFiles files.
void installLogHandler(const QString& folderName, int maxFiles, bool keepOpen);
