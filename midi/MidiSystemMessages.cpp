/*
 * Replaces alsa-lib's process-wide error handler with one that formats each diagnostic as a Qt
 * debug line.
 */
#include "midi/MidiSystemMessages.h"

#include <QDebug>
#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>

namespace {

void logAlsa(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer texts are cut to 511 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The last three values go in with one arg() call, so a "%5" inside the function name or text
    // is not taken for a placeholder. Error 0 adds no error text.
    qDebug().noquote() << QStringLiteral("ALSA lib %1:%2:(%3) %4%5")
                              .arg(QString::fromLocal8Bit(file))
                              .arg(line)
                              .arg(QString::fromLocal8Bit(function), QString::fromLocal8Bit(text),
                                   error ? QStringLiteral(": ") +
                                               QString::fromLocal8Bit(snd_strerror(error))
                                         : QString());
}

} // namespace

void MidiSystemMessages::install()
{
    snd_lib_error_set_handler(logAlsa);
}
