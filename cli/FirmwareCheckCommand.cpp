/*
 * Compares the controller's firmware with the server's offer and, on request, fetches the newer
 * file. Both public methods read the controller's version first and hand it to MyFtp through
 * configure(), so a controller that does not answer ends the command before the server is asked.
 * MyFtp answers through signals, which askServer() and downloadNewer() turn into return values by
 * running a local event loop. The result of a check goes to standard output, everything else to
 * standard error.
 */
#include "cli/FirmwareCheckCommand.h"

#include "app/AppSettings.h"
#include "firmware/MyFtp.h"
#include "midi/ControllerSession.h"

#include <QEventLoop>
#include <cstdio>

namespace {

void printMessage(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quintrel-cli: ") + line + QLatin1Char('\n')), stderr);
}

void printResult(const QString& text)
{
    std::fputs(qPrintable(text), stdout);
}

// The notes as the editor shows them, indented under their heading.
QString indented(const QString& notes)
{
    QString text;
    for (const QString& line : notes.split(QLatin1Char('\n')))
        text += QStringLiteral("  ") + line.trimmed() + QLatin1Char('\n');
    return text;
}

// Runs the event loop until one of the two signals. MyFtp ends every request it starts with
// one of them, within its own limits (a stall, a deadline that grows with the file), so no
// limit of its own here can cut a download that is still coming.
template <typename First, typename Second>
void waitForEither(MyFtp& ftp, First first, Second second)
{
    // A request that ended inside the call that started it has already sent its signal; a loop
    // started now would wait for one that never comes.
    if (!ftp.isBusy())
        return;
    QEventLoop loop;
    QObject::connect(&ftp, first, &loop, &QEventLoop::quit);
    QObject::connect(&ftp, second, &loop, &QEventLoop::quit);
    loop.exec();
}

// Called before the first request, so that the limits and the version are in place when it starts.
void configure(MyFtp& ftp, const QString& version)
{
    ftp.setLimits(AppSettings().firmwareLimits());
    ftp.setCurrentVersion(version);
}

} // namespace

FirmwareCheckCommand::FirmwareCheckCommand(MidiBackend& backend, int timeoutMs,
                                           const ControllerChoice& choice)
    : m_backend(backend), m_timeoutMs(timeoutMs), m_choice(choice)
{
}

int FirmwareCheckCommand::check()
{
    QString version;
    if (!readControllerVersion(&version))
        return 1;
    MyFtp ftp([] { return AppSettings().firmwareServer(); });
    configure(ftp, version);
    bool offered = false;
    if (!askServer(ftp, &offered))
        return 1;
    // Built as one text and printed at the end, so nothing reaches standard output unless the
    // controller and the server both answered.
    QString text = QStringLiteral("controller: %1\n").arg(version);
    if (!offered) {
        text += QStringLiteral("up to date\n");
    } else {
        const FirmwareDescription& offer = ftp.description();
        text += QStringLiteral("offered: %1 (%2)\n").arg(offer.ver, offer.name);
        if (!offer.info.trimmed().isEmpty())
            text += QStringLiteral("notes:\n") + indented(offer.info.trimmed());
    }
    printResult(text);
    return 0;
}

QString FirmwareCheckCommand::downloadNewer()
{
    QString version;
    if (!readControllerVersion(&version))
        return QString();
    MyFtp ftp([] { return AppSettings().firmwareServer(); });
    configure(ftp, version);
    bool offered = false;
    if (!askServer(ftp, &offered))
        return QString();
    if (!offered) {
        printMessage(QStringLiteral("the controller's firmware %1 is up to date").arg(version));
        return QString();
    }
    printMessage(QStringLiteral("downloading firmware %1 (%2)")
                     .arg(ftp.description().ver, ftp.description().name));
    QString path;
    QString failure;
    // Connected before the download starts, so a failure reported from within downloadFir() is
    // caught too.
    QObject::connect(&ftp, &MyFtp::downloadComplete, [&](const QString& file) { path = file; });
    QObject::connect(&ftp, &MyFtp::downloadFailed, [&](const QString& why) { failure = why; });
    ftp.downloadFir();
    waitForEither(ftp, &MyFtp::downloadComplete, &MyFtp::downloadFailed);
    // An empty path is the sign of failure, here and for the caller.
    if (path.isEmpty())
        printMessage(QStringLiteral("firmware download failed: %1").arg(failure));
    return path;
}

// The choice yields only ports; the version comes from a new session on them. A controller that
// was found but does not answer in time fails here, with the session's reason.
bool FirmwareCheckCommand::readControllerVersion(QString* version)
{
    ControllerSession::Ports ports;
    QString error;
    if (!m_choice.choose(&ports, &error)) {
        printMessage(error);
        return false;
    }
    ControllerSession session(m_backend);
    ControllerSession::Identity identity;
    if (!session.open(ports, &error) || !session.readIdentity(m_timeoutMs, &identity, &error)) {
        printMessage(error);
        return false;
    }
    *version = identity.versionText();
    return true;
}

bool FirmwareCheckCommand::askServer(MyFtp& ftp, bool* offered)
{
    QString failure;
    bool answered = false;
    // An empty name is an answer too: there is nothing newer. `answered` keeps that apart from a
    // failed check, which leaves `offered` as the caller set it.
    QObject::connect(&ftp, &MyFtp::info, [&](const QString& name) {
        answered = true;
        *offered = !name.isEmpty();
    });
    QObject::connect(&ftp, &MyFtp::checkFailed, [&](const QString& why) { failure = why; });
    ftp.checkOnLineFirmware();
    waitForEither(ftp, &MyFtp::info, &MyFtp::checkFailed);
    if (answered)
        return true;
    printMessage(QStringLiteral("firmware check failed: %1").arg(failure));
    return false;
}
