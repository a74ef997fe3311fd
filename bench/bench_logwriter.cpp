// Messages per second through the installed log handler that keeps its file open, against
// the handler that opens and closes the file for every message, measured in one run.
#include "app/AppSettings.h"
#include "app/LogWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

const int s_messages = 10000;

double messagesPerSecond(bool keepOpen)
{
    QTemporaryDir dir;
    LogWriter::setDataLocation(dir.path());
    LogWriter::closeFile();
    LogWriter::install(QStringLiteral("Log"), 1024, keepOpen);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < s_messages; ++i)
        qDebug("benchmark message %d with some text after it", i);
    const qint64 elapsedNs = timer.nsecsElapsed();
    qInstallMessageHandler(nullptr);
    LogWriter::closeFile();
    return s_messages * 1e9 / double(elapsedNs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    AppSettings::setFilePath(settings.filePath(QStringLiteral("settings.ini")));

    // The mirror goes to standard error; keep the terminal out of the measurement.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    const double keptOpen = messagesPerSecond(true);
    const double perMessage = messagesPerSecond(false);
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);

    std::printf("log writer, %d messages (mirror to /dev/null)\n", s_messages);
    std::printf("  installed keep-open handler: %10.0f messages/s\n", keptOpen);
    std::printf("  per-message handler:         %10.0f messages/s\n", perMessage);
    std::printf("  ratio keep-open / per-message: %.2f\n", keptOpen / perMessage);
    return 0;
}
