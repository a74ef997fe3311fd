/*
 * Drives an update from the thread this object lives in while a worker thread does the device
 * traffic. onFirmwareUpdate() checks the file, saves a backup and requests update mode; after a
 * timed wait, afterUpdateModeWait() builds a fresh HidDevice and queues the worker's openDevice(),
 * which carries on through handshake and transfer by itself. Results come back as signals and meet
 * in finish(), which lets one outcome through per update. m_isRunning covers the update as the
 * user sees it, m_workerBusy covers the queued work, and m_cancelled is an atomic that tells the
 * worker to stop.
 */
#include "firmware/HidFirmwareUpdate.h"

#include "firmware/FirmwareBackup.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidDevice.h"
#include "firmware/HidReports.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

// The update-mode interface: any collection with both report kinds is taken.
constexpr quint16 UsagePage = 1;
constexpr quint16 Usage = 0;

} // namespace

HidFirmwareUpdate::HidFirmwareUpdate(FirmwareUpdate& outcome, Controller controller,
                                     SettingsSource settings, QObject* parent)
    : QObject(parent), m_outcome(outcome), m_controller(std::move(controller)),
      m_settings(std::move(settings))
{
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &HidFirmwareUpdate::timerUpdateSlot);

    // Created without a parent, because moveToThread() refuses an object that has one. The
    // finished connection below deletes it instead.
    m_worker = new HidUpdateWorker(m_cancelled);
    m_worker->moveToThread(&m_transferThread);
    connect(&m_transferThread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The worker emits from its own thread, so these connections are queued and the handlers run
    // in this object's thread. That is why m_isRunning and m_workerBusy need no lock.
    connect(m_worker, &HidUpdateWorker::progress, this, &HidFirmwareUpdate::onProgress);
    connect(m_worker, &HidUpdateWorker::transferStarted, this, &HidFirmwareUpdate::transferStarted);
    connect(m_worker, &HidUpdateWorker::ended, this, [this](bool success, const QString& reason) {
        // Cleared before finish(), whose signals may lead a receiver to start the next update at
        // once; refusesStart() would turn that down while the flag is set.
        m_workerBusy = false;
        finish(success, reason);
    });
    m_transferThread.setObjectName(QStringLiteral("HID update"));
    m_transferThread.start(QThread::InheritPriority);
}

HidFirmwareUpdate::~HidFirmwareUpdate()
{
    // Set first, because quit() takes effect only after the worker's running step returns, and the
    // flag makes its pauses and loops end early. The wait keeps the device and the flag alive
    // until the worker has let go of them.
    m_cancelled = true;
    m_transferThread.quit();
    m_transferThread.wait();
}

void HidFirmwareUpdate::setIdentity(quint16 vendorId, quint16 productId)
{
    m_vendorId = vendorId;
    m_productId = productId;
    m_identityGiven = true;
}

void HidFirmwareUpdate::setTiming(const Timing& timing)
{
    m_timing = timing;
    // Runs in the worker's thread with its own copy, so the times do not change in the middle of a
    // step.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, timing] { worker->setTiming(timing); });
}

bool HidFirmwareUpdate::refusesStart(const QString& path)
{
    // Both flags count: after a watchdog failure m_isRunning is already false while the worker may
    // still sit in a device call. Starting then would reset m_cancelled and set the abandoned
    // transfer going again.
    if (m_isRunning || m_workerBusy) {
        qWarning().noquote() << QStringLiteral("firmware update with %1 refused: an update is "
                                               "already running")
                                    .arg(path);
        return true;
    }
    return false;
}

void HidFirmwareUpdate::onFirmwareUpdate(const QString& path)
{
    if (refusesStart(path))
        return;
    m_isRunning = true;
    m_cancelled = false;
    qInfo().noquote() << "firmware update with" << path;
    const QString problem = fileProblem(path);
    if (!problem.isEmpty()) {
        finish(false, problem);
        return;
    }
    saveBackup();
    if (!m_controller.requestUpdateMode())
        qWarning() << "firmware update: the update-mode request was not written; trying the HID "
                      "interface anyway, in case the controller is in update mode already";
    // A timer instead of a sleep keeps the event loop running, and with this object as context the
    // call is dropped if the object is destroyed during the wait.
    QTimer::singleShot(m_timing.updateModeWaitMs, this,
                       [this, path] { afterUpdateModeWait(path); });
}

QString HidFirmwareUpdate::fileProblem(const QString& path) const
{
    // Measured before it is read: a file of hundreds of megabytes would take hours to send.
    const QFileInfo info(path);
    // The limit itself still passes: by default 1048576 bytes are accepted and 1048577 are
    // refused.
    if (info.isFile() && info.size() > m_maxFileSize) {
        qWarning().noquote() << QStringLiteral("firmware update refused: %1 has %2 bytes, more "
                                               "than the %3 an update takes")
                                    .arg(path)
                                    .arg(info.size())
                                    .arg(m_maxFileSize);
        return tr("The firmware file has %1 bytes, more than the %2 an update takes")
            .arg(info.size())
            .arg(m_maxFileSize);
    }
    if (transmissionData(path).isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("firmware update failed: %1 holds no firmware").arg(path);
        return tr("The firmware file is missing, unreadable or empty");
    }
    return QString();
}

void HidFirmwareUpdate::saveBackup()
{
    // The backup is optional: without a callback, without an image or after a failed save, the
    // update goes on and only the log tells.
    const QByteArray image =
        m_controller.configuration ? m_controller.configuration() : QByteArray();
    if (image.isEmpty()) {
        qWarning() << "firmware update: no configuration of the controller to keep";
        return;
    }
    QString error;
    const QString path = FirmwareBackup::save(image, QDateTime::currentDateTime(), &error);
    if (path.isEmpty()) {
        qWarning().noquote() << "firmware update: the configuration could not be kept:" << error;
        return;
    }
    qInfo().noquote() << "firmware update: the controller's configuration is kept in" << path;
    emit backupSaved(path);
}

void HidFirmwareUpdate::afterUpdateModeWait(const QString& path)
{
    if (!m_isRunning)
        return;
    m_controller.closeMidiPorts();
    // Armed before the device is opened, and restarted only by progress. With the default timing
    // the open, the handshake and the first full data report therefore share one span of 50000 ms.
    m_updateTimer.start(m_timing.watchdogMs);
    replaceDevice();
    // Set before the call is queued, so that nothing else is handed to the worker between queuing
    // and execution.
    m_workerBusy = true;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, path] { worker->openDevice(path); });
}

void HidFirmwareUpdate::replaceDevice()
{
    const HidSettings settings = m_settings();
    quint16 vendorId = m_vendorId;
    quint16 productId = m_productId;
    // An identity from setIdentity() wins over the settings. With neither, both IDs stay 0 and
    // HidDevice::open() fails.
    if (!m_identityGiven && settings.updateModeIdKnown) {
        vendorId = settings.vendorId;
        productId = settings.productId;
    }
    if (!m_identityGiven && !settings.updateModeIdKnown)
        qWarning().noquote() << QStringLiteral("Usb/UpdateModeId \"%1\" is no "
                                               "VID_XXXX&PID_XXXX identity")
                                    .arg(settings.updateModeId);
    auto transport =
        m_transportFactory ? m_transportFactory() : HidTransport::create(settings.backend);
    // Destroys the previous device, to which the worker holds a plain pointer. The worker
    // therefore has to be idle here, and it gets the new pointer before its next step is queued.
    m_hidDevice =
        std::make_unique<HidDevice>(vendorId, productId, UsagePage, Usage, std::move(transport));
    m_worker->setDevice(m_hidDevice.get());
}

bool HidFirmwareUpdate::openDev()
{
    if (m_workerBusy)
        return false;
    replaceDevice();
    return m_hidDevice->open();
}

void HidFirmwareUpdate::statUpadate(const QString& path)
{
    // With the worker busy or no device created yet, nothing is queued and no outcome follows.
    // Outside a running update the step does run, but finish() then drops its result.
    if (m_workerBusy || !m_hidDevice)
        return;
    m_workerBusy = true;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, path] { worker->status(path); });
}

void HidFirmwareUpdate::eraseUpadate(const QByteArray& data, const QString& path)
{
    if (m_workerBusy || !m_hidDevice)
        return;
    m_workerBusy = true;
    QMetaObject::invokeMethod(m_worker,
                              [worker = m_worker, data, path] { worker->erase(data, path); });
}

void HidFirmwareUpdate::sendFileDate(const QString& path)
{
    sendHidData(transmissionData(path));
}

void HidFirmwareUpdate::sendHidData(const QByteArray& fileData)
{
    if (m_workerBusy || !m_hidDevice)
        return;
    m_workerBusy = true;
    QMetaObject::invokeMethod(m_worker,
                              [worker = m_worker, fileData] { worker->transfer(fileData); });
}

void HidFirmwareUpdate::onProgress(int value)
{
    // A progress signal still in the queue when the watchdog gave up must not start the timer
    // again.
    if (!m_isRunning)
        return;
    m_updateTimer.start(m_timing.watchdogMs);
    emit m_outcome.transmitProgress(value);
}

void HidFirmwareUpdate::timerUpdateSlot()
{
    qWarning().noquote() << QStringLiteral("firmware update failed: no progress for %1 s")
                                .arg(m_timing.watchdogMs / 1000.0);
    // Tells the worker to stop at its next check. Its late ended() then only clears m_workerBusy,
    // as the outcome is reported below.
    m_cancelled = true;
    finish(false, tr("The controller stopped answering during the update"));
}

void HidFirmwareUpdate::finish(bool success, const QString& reason)
{
    // The first outcome wins, whether it comes from the watchdog or the worker; a later one finds
    // the flag cleared.
    if (!m_isRunning)
        return;
    m_isRunning = false;
    m_updateTimer.stop();
    m_outcome.setFailureReason(success ? QString() : reason);
    if (success)
        qInfo() << "firmware update done; the controller restarts with the new firmware";
    emit m_outcome.transStatus(success);
    if (success)
        emit succeeded();
}

QByteArray HidFirmwareUpdate::getFileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        qDebug() << "File does not exist!";
    return HidReports::sizeRecord(info.exists() ? info.size() : 0);
}

QByteArray HidFirmwareUpdate::transmissionData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open file for reading";
        return {};
    }
    return file.readAll();
}
