#pragma once

#include <QString>

/// quintrel-cli serial-update: sends a firmware file over a serial port with YMODEM, to a
/// controller waiting in its serial update mode. Progress goes to standard error, the final
/// status ("finished", "aborted", "timeout", "error") to standard output.
class SerialUpdateCommand
{
public:
    /// `port` is the serial device to send on (the option, else the setting Serial/Port).
    SerialUpdateCommand(const QString& filePath, const QString& port);

    /// Runs the transfer to its end: 0 when the receiver took the whole file, 1 otherwise.
    int run();

private:
    QString m_filePath;
    QString m_port;
};
