/*
 * Carries one firmware file to the controller over HID and waits for it to return. run() goes from
 * checks that need no controller to the choice of ports, the reading of the configuration and the
 * transfer, and stops at the first step that fails. One MIDI session serves both the configuration
 * and the request for update mode, and is closed through a callback given to the updater. After a
 * successful transfer reportReturnedVersion() searches again with new sessions; its outcome does
 * not change the exit code.
 */
#include "cli/FirmwareUpdateCommand.h"

#include "app/AppSettings.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidFirmwareUpdate.h"
#include "midi/ControllerSession.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

namespace {

void printMessage(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quintrel-cli: ") + line + QLatin1Char('\n')), stderr);
}

int fail(const QString& message)
{
    printMessage(message);
    return 1;
}

} // namespace

FirmwareUpdateCommand::FirmwareUpdateCommand(MidiBackend& backend, int timeoutMs,
                                             const ControllerChoice& choice)
    : m_backend(backend), m_timeoutMs(timeoutMs), m_choice(choice)
{
}

int FirmwareUpdateCommand::run(const QString& path)
{
    // Checked before the controller is asked to leave normal mode.
    const qint64 maxSize = AppSettings().maxFirmwareFileSize();
    const QFileInfo file(path);
    // A path that is no file is not refused here but left to the next check.
    if (file.isFile() && file.size() > maxSize)
        return fail(QStringLiteral("%1 has %2 bytes, more than the %3 a firmware update takes "
                                   "(Firmware/MaxFileSize)")
                        .arg(path)
                        .arg(file.size())
                        .arg(maxSize));
    if (HidFirmwareUpdate::transmissionData(path).isEmpty())
        return fail(
            QStringLiteral("%1 holds no firmware (missing, unreadable or empty)").arg(path));
    ControllerSession::Ports ports;
    QString error;
    if (!m_choice.choose(&ports, &error))
        return fail(error);
    ControllerSession session(m_backend);
    if (!session.open(ports, &error))
        return fail(error);
    QByteArray image;
    // The order matters: update() runs only once the image has been read, so no update starts
    // without a configuration to keep. Both methods print their own reason, hence the bare 1.
    if (!readConfiguration(session, &image) || !update(session, image, path))
        return 1;
    printMessage(QStringLiteral("firmware update done: the controller took all of %1").arg(path));
    reportReturnedVersion();
    return 0;
}

bool FirmwareUpdateCommand::readConfiguration(ControllerSession& session, QByteArray* image)
{
    QString error;
    if (session.readConfiguration(m_timeoutMs, image, &error))
        return true;
    printMessage(QStringLiteral("the configuration could not be kept before the update, so "
                                "none was started: %1")
                     .arg(error));
    return false;
}

bool FirmwareUpdateCommand::update(ControllerSession& session, const QByteArray& image,
                                   const QString& path)
{
    FirmwareUpdate outcome;
    HidFirmwareUpdate::Controller controller;
    // Hands out the image read earlier; the controller is not asked again.
    controller.configuration = [image] {
        return image;
    };
    // This callback and the next refer to the session owned by run(), which outlives the updater,
    // a local of this method.
    controller.requestUpdateMode = [&session] {
        QString error;
        return session.requestUpdateMode(&error);
    };
    controller.closeMidiPorts = [&session] {
        session.close();
    };
    HidFirmwareUpdate update(outcome, controller, [] { return AppSettings().hidSettings(); });
    update.setMaxFileSize(AppSettings().maxFirmwareFileSize());

    QEventLoop loop;
    bool succeeded = false;
    // Differs from 0, so a first value of 0 is printed; the values 0, 0, 1 give two lines.
    int shown = -1;
    QObject::connect(&update, &HidFirmwareUpdate::backupSaved, [](const QString& backup) {
        printMessage(QStringLiteral("the controller's configuration is kept in %1").arg(backup));
    });
    QObject::connect(&outcome, &FirmwareUpdate::transmitProgress, [&shown](int value) {
        if (value == shown)
            return;
        shown = value;
        printMessage(QStringLiteral("firmware update: %1 %").arg(value));
    });
    // The final status records the result and ends the loop below; the reason for a failure is
    // read from `outcome` afterwards.
    QObject::connect(&outcome, &FirmwareUpdate::transStatus, &loop, [&](bool success) {
        succeeded = success;
        loop.quit();
    });
    printMessage(QStringLiteral("firmware update with %1: do not unplug the controller").arg(path));
    update.onFirmwareUpdate(path);
    loop.exec();
    if (!succeeded)
        printMessage(QStringLiteral("firmware update failed: %1").arg(outcome.failureReason()));
    return succeeded;
}

void FirmwareUpdateCommand::reportReturnedVersion()
{
    // The longer limit counts: a timeout of 2000 ms still waits 15000, one of 20000 waits 20000.
    // The deadline is looked at between attempts, so an attempt already begun can run past it.
    const QDeadlineTimer deadline(qMax(ReturnWaitMs, m_timeoutMs));
    while (!deadline.hasExpired()) {
        // The controller comes back under new ports: the same choice finds it again.
        ControllerSession::Ports ports;
        QString error;
        // Failures are expected while the controller restarts, so their text is dropped and
        // another attempt follows after ReturnPollMs.
        if (m_choice.choose(&ports, &error)) {
            ControllerSession session(m_backend);
            ControllerSession::Identity identity;
            if (session.open(ports, &error) &&
                session.readIdentity(m_timeoutMs, &identity, &error)) {
                std::printf("the controller is back with firmware %s\n",
                            qPrintable(identity.versionText()));
                return;
            }
        }
        QThread::msleep(ReturnPollMs);
    }
    printMessage(QStringLiteral("the controller has not come back in normal mode yet"));
}
