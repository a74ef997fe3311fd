/*
 * Carries out the device side of an update as a chain of direct calls: openDevice() leads to
 * status(), then erase(), then transfer(). The chain can be entered at a later step as long as the
 * device is open. A chain ends with one ended() signal, sent by the step that fails, notices the
 * cancel flag or finishes the transfer, and its callers then simply return. The blocking waits are
 * cut into slices or bounded by time-outs, so that a cancel is noticed between them.
 */
#include "firmware/HidUpdateWorker.h"

#include "firmware/HidDevice.h"
#include "firmware/HidFirmwareUpdate.h"
#include "firmware/HidReports.h"

#include <QDebug>
#include <QThread>
#include <chrono>
#include <thread>

namespace {

constexpr int PauseSliceMs = 20;

} // namespace

HidUpdateWorker::HidUpdateWorker(const std::atomic<bool>& cancelled, QObject* parent)
    : QObject(parent), m_cancelled(cancelled)
{
}

// Sleeps in slices so that a cancel is noticed after about 20 ms at most: 50 ms are slept as 20,
// 20 and 10. On false the caller still has to emit ended().
bool HidUpdateWorker::pause(int ms) const
{
    for (int left = ms; left > 0 && !m_cancelled; left -= PauseSliceMs)
        QThread::msleep(ulong(qMin(left, PauseSliceMs)));
    return !m_cancelled;
}

// Closes the device before reporting, and sends ended() itself, so a caller must return without
// emitting it again.
void HidUpdateWorker::fail(const QString& detail, const QString& reason)
{
    qWarning().noquote() << "firmware update failed:" << detail;
    m_device->close();
    emit ended(false, reason);
}

void HidUpdateWorker::openDevice(const QString& path)
{
    if (!m_device->open()) {
        fail(QStringLiteral("no controller in update mode (no HID interface could be opened)"),
             tr("No controller in update mode was found"));
        return;
    }
    qDebug() << "firmware update: HID interface open, input report" << m_device->inputReportLength()
             << "bytes, output report" << m_device->outputReportLength() << "bytes";
    if (!pause(m_timing.openSettleMs)) {
        // The flag is set by the watchdog, which reports its own reason, or by the destructor, so
        // a cancelled end carries no text.
        emit ended(false, QString());
        return;
    }
    status(path);
}

bool HidUpdateWorker::write(const QByteArray& report, const char* what)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(report.constData());
    if (m_device->writeReport(bytes, report.size()) > 0)
        return true;
    fail(QStringLiteral("the controller did not take the %1").arg(QLatin1String(what)),
         tr("The controller stopped taking data"));
    return false;
}

QByteArray HidUpdateWorker::exchange(const QByteArray& request, const char* what)
{
    QByteArray reply(HidReports::ReportSize, '\0');
    // The first attempt is not a retry, so the request is written up to MaxRetries + 1 times, once
    // before each wait for a reply.
    for (int attempt = 0; attempt <= MaxRetries && !m_cancelled; ++attempt) {
        if (!write(request, what))
            return {};
        // Clears leftovers, so a short reply is followed by zeros. The array keeps its full size
        // whatever number of bytes arrived.
        reply.fill('\0');
        auto* buffer = reinterpret_cast<unsigned char*>(reply.data());
        if (m_device->readReport(buffer, reply.size(), m_timing.replyTimeoutMs) > 0)
            return reply;
        qDebug() << "firmware update: no reply to the" << what << "- attempt" << attempt + 1;
    }
    if (m_cancelled)
        emit ended(false, QString());
    else
        fail(QStringLiteral("no reply to the %1 after %2 attempts")
                 .arg(QLatin1String(what))
                 .arg(MaxRetries + 1),
             tr("The controller does not answer"));
    // ended() has gone out on each path to an empty result, so callers only need to stop.
    return {};
}

void HidUpdateWorker::status(const QString& path)
{
    const QByteArray reply = exchange(HidReports::statusRequest(), "status request");
    if (!reply.isEmpty())
        erase(HidReports::statusWord(reply), path);
}

void HidUpdateWorker::erase(const QByteArray& statusWord, const QString& path)
{
    if (!pause(m_timing.eraseDelayMs)) {
        emit ended(false, QString());
        return;
    }
    const QByteArray request =
        HidReports::eraseRequest(statusWord, HidFirmwareUpdate::getFileSize(path));
    const QByteArray reply = exchange(request, "erase request");
    if (reply.isEmpty())
        return;
    if (!HidReports::isEraseAccepted(reply)) {
        fail(QStringLiteral("the controller rejected the erase request (reply %1)")
                 .arg(QString::fromLatin1(reply.left(2).toHex(' '))),
             tr("The controller refused to erase its firmware"));
        return;
    }
    transfer(HidFirmwareUpdate::transmissionData(path));
}

void HidUpdateWorker::transfer(const QByteArray& fileData)
{
    if (fileData.isEmpty()) {
        fail(QStringLiteral("no firmware to send"), tr("There is no firmware to send"));
        return;
    }
    // 130 bytes make two full chunks of 62 and a rest of 6, hence three reports.
    const int fullChunks = int(fileData.size() / HidReports::ChunkSize);
    emit transferStarted(HidReports::dataReportCount(fileData.size()));
    // Paced against the start rather than by a sleep after each report, so the time the
    // writes themselves take does not add up over thousands of reports.
    const auto interval = std::chrono::milliseconds(m_timing.reportIntervalMs);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < fullChunks; ++i) {
        if (m_cancelled) {
            emit ended(false, QString());
            return;
        }
        const QByteArray chunk = fileData.mid(i * HidReports::ChunkSize, HidReports::ChunkSize);
        if (!write(HidReports::dataReport(chunk), "data report"))
            return;
        // Report i is due at (i + 1) intervals after the start. When writes fall behind, the sleep
        // returns at once until the schedule is met again.
        std::this_thread::sleep_until(start + (i + 1) * interval);
        emit progress(HidReports::progress(i, fullChunks));
    }
    const QByteArray rest = fileData.mid(fullChunks * HidReports::ChunkSize);
    // The rest goes out without a pause or a progress signal, so progress ends at 99 and a file
    // under 62 bytes shows none.
    if (!rest.isEmpty() && !write(HidReports::dataReport(rest), "data report"))
        return;
    qInfo() << "firmware update: sent" << fileData.size() << "bytes in"
            << HidReports::dataReportCount(fileData.size()) << "reports";
    // Closed on this thread before ended() allows the other side to replace the device. Success
    // means that the writes were accepted; no reply is read after the data.
    m_device->close();
    emit ended(true, QString());
}
