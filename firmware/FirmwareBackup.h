#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// The controller's configuration kept as a preset before a firmware update, in case the new
/// firmware starts from its defaults.
class FirmwareBackup
{
public:
    /// "<local data folder>/before-update-<yyyyMMdd>-<HHmmss>.stm"
    static QString pathFor(const QDateTime& when);
    /// Writes the 1008-byte image as a preset (atomically) and returns its path; empty, with
    /// `error` set, when it cannot be written.
    static QString save(const QByteArray& image, const QDateTime& when, QString* error);
};
