#pragma once

#include <QString>

/// The FTP server that offers the firmware, handed in by whoever builds MyFtp.
struct FirmwareServerSettings
{
    QString host;
    int port = 0;
    QString user;
    /// Never log or show this value.
    QString password;
};
