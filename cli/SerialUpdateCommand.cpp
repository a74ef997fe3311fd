/*
 * Sends one file with YMODEM and reduces the transfer's statuses to one word, an explanation and
 * an exit code. run() connects to the sender's signals, starts it and then blocks in an event loop
 * until a status arrives that isFinal() accepts. An unreadable file or a port that cannot be
 * opened ends the run before that loop, with no status word on standard output.
 */
#include "cli/SerialUpdateCommand.h"

#include "firmware/YmodemFileTransmit.h"

#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;

void printMessage(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quintrel-cli: ") + line + QLatin1Char('\n')), stderr);
}

// Statuses without a case of their own, StatusError among them, read as "error".
QString statusText(YmodemFileTransmit::Status status)
{
    switch (status) {
    case YmodemFileTransmit::StatusFinish:
        return QStringLiteral("finished");
    case YmodemFileTransmit::StatusAbort:
        return QStringLiteral("aborted");
    case YmodemFileTransmit::StatusTimeout:
        return QStringLiteral("timeout");
    default:
        return QStringLiteral("error");
    }
}

QString statusExplanation(YmodemFileTransmit::Status status)
{
    switch (status) {
    case YmodemFileTransmit::StatusFinish:
        return QStringLiteral("the receiver took the whole file");
    case YmodemFileTransmit::StatusAbort:
        return QStringLiteral("the transfer was cancelled");
    case YmodemFileTransmit::StatusTimeout:
        return QStringLiteral("the receiver never asked for the file");
    default:
        return QStringLiteral("the transfer failed (file unreadable, too many rejected blocks "
                              "or no answer)");
    }
}

// These two statuses belong to a transfer still going on. Every other one ends it, so a status
// added to the enum later would end the wait too.
bool isFinal(YmodemFileTransmit::Status status)
{
    return status != YmodemFileTransmit::StatusEstablish &&
           status != YmodemFileTransmit::StatusTransmit;
}

} // namespace

SerialUpdateCommand::SerialUpdateCommand(const QString& filePath, const QString& port)
    : m_filePath(filePath), m_port(port)
{
}

int SerialUpdateCommand::run()
{
    // Checked here so that a wrong name fails at once, not after the receiver's first C.
    const QFileInfo file(m_filePath);
    if (!file.isFile() || !file.isReadable()) {
        printMessage(QStringLiteral("cannot read \"%1\"").arg(m_filePath));
        return Failed;
    }
    // With an empty m_port no name is set and the sender keeps its own port, which is why the
    // messages below ask it for portLocation().
    YmodemFileTransmit sender;
    // A path is taken as the user wrote it, relative to the working folder; QSerialPort
    // would take a relative one as a name below /dev.
    if (!m_port.isEmpty())
        sender.setPortName(QFileInfo(m_port).absoluteFilePath());
    QEventLoop loop;
    YmodemFileTransmit::Status ending = YmodemFileTransmit::StatusError;
    int shownProgress = -1;
    QObject::connect(&sender, &YmodemFileTransmit::transmitProgress, &loop, [&](int progress) {
        if (progress == shownProgress)
            return;
        shownProgress = progress;
        printMessage(QStringLiteral("sent %1%").arg(progress));
    });
    QObject::connect(&sender, &YmodemFileTransmit::transmitStatus, &loop,
                     [&](YmodemFileTransmit::Status status) {
                         // Leaving the loop at a status that is not final would cut the transfer
                         // short.
                         if (!isFinal(status))
                             return;
                         ending = status;
                         loop.quit();
                     });
    // A port that did not open starts no transfer, so the loop is not entered.
    if (!sender.startTransmit(m_filePath)) {
        printMessage(QStringLiteral("cannot open the serial port %1: %2")
                         .arg(sender.portLocation(), sender.portError()));
        return Failed;
    }
    printMessage(QStringLiteral("waiting for the receiver on %1 to ask for %2")
                     .arg(sender.portLocation(), file.fileName()));
    loop.exec();
    std::fputs(qPrintable(statusText(ending) + QLatin1Char('\n')), stdout);
    // Success needs no more than the word; any other ending also gets its explanation on standard
    // error.
    if (ending != YmodemFileTransmit::StatusFinish)
        printMessage(statusExplanation(ending));
    return ending == YmodemFileTransmit::StatusFinish ? Done : Failed;
}
