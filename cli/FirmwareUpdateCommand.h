#pragma once

#include "cli/ControllerChoice.h"

#include <QByteArray>
#include <QString>

class ControllerSession;
class MidiBackend;

/// quintrel-cli's firmware update from a file: the editor's HID update with its checks and
/// its backup of the configuration, progress on standard error, and the controller's
/// version once it is back. A download (the online form) hands its file to run().
class FirmwareUpdateCommand
{
public:
    FirmwareUpdateCommand(MidiBackend& backend, int timeoutMs, const ControllerChoice& choice);

    /// 0 when the controller took the whole firmware, 1 otherwise.
    int run(const QString& path);

private:
    static constexpr int ReturnWaitMs = 15000;
    static constexpr int ReturnPollMs = 200;

    bool readConfiguration(ControllerSession& session, QByteArray* image);
    bool update(ControllerSession& session, const QByteArray& image, const QString& path);
    void reportReturnedVersion();

    MidiBackend& m_backend;
    int m_timeoutMs;
    ControllerChoice m_choice;
};
