#pragma once

#include "cli/ControllerChoice.h"

#include <QString>

class MidiBackend;
class MyFtp;

/// quintrel-cli's look at the firmware server: the controller's firmware version beside the
/// server's offer ("firmware-check"), and the download of a newer firmware for the update
/// ("firmware-update --online"). The server is the one the editor asks (Firmware/* settings).
class FirmwareCheckCommand
{
public:
    FirmwareCheckCommand(MidiBackend& backend, int timeoutMs, const ControllerChoice& choice);

    /// Prints the controller's version and "up to date" or the offered version with its
    /// notes. 0 when both answered, 1 otherwise.
    int check();

    /// Downloads the offered firmware into the editor's data folder; its path, or empty
    /// (with the reason on standard error) when there is no newer firmware or the download
    /// failed.
    QString downloadNewer();

private:
    bool readControllerVersion(QString* version);
    bool askServer(MyFtp& ftp, bool* offered);

    MidiBackend& m_backend;
    int m_timeoutMs;
    ControllerChoice m_choice;
};
