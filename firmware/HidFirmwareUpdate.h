#pragma once

#include "firmware/HidSettings.h"
#include "firmware/HidTransport.h"
#include "firmware/HidUpdateWorker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class FirmwareUpdate;
class HidDevice;

/// Writes a firmware file into the controller over HID: asks it over MIDI to enter update
/// mode, closes the MIDI ports, opens the update-mode HID interface, runs the status and
/// erase handshake and sends the file in data reports. Progress and the one outcome of each
/// update go out on FirmwareUpdate's signals, on the GUI thread. Everything that waits on
/// the device runs on a worker thread.
class HidFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    /// The controller's MIDI side as the update needs it.
    struct Controller
    {
        /// Its current 1008-byte configuration, kept as a preset before the update; empty
        /// when none is known.
        std::function<QByteArray()> configuration;
        /// True when the update-mode request was written.
        std::function<bool()> requestUpdateMode;
        std::function<void()> closeMidiPorts;
    };

    struct Timing : HidUpdateWorker::Timing
    {
        /// From the update-mode request to the open of the HID interface.
        int updateModeWaitMs = 1000;
        /// A stalled update is given up this long after its last progress.
        int watchdogMs = 50000;
    };

    using TransportFactory = std::function<std::unique_ptr<HidTransport>()>;

    /// Asked for the update-mode identity and the HID backend at each update, so a backend
    /// set for this run only (the simulator of --demo, say) applies.
    using SettingsSource = std::function<HidSettings()>;

    HidFirmwareUpdate(FirmwareUpdate& outcome, Controller controller, SettingsSource settings,
                      QObject* parent = nullptr);
    ~HidFirmwareUpdate() override;

    /// Instead of the settings' Hid/Backend (tests).
    void setTransportFactory(TransportFactory factory) { m_transportFactory = std::move(factory); }
    /// Instead of the settings' Usb/UpdateModeId.
    void setIdentity(quint16 vendorId, quint16 productId);
    void setTiming(const Timing& timing);
    /// A larger firmware file is refused before the controller is touched.
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = bytes; }
    static constexpr qint64 DefaultMaxFileSize = 1024 * 1024;

    /// From the start of an update to its outcome.
    bool isRunning() const { return m_isRunning; }

    /// Starts an update with the firmware at `path`. Refused, with a log line, while another
    /// runs; an empty, unreadable or too large file fails at once, before the controller is
    /// touched.
    void onFirmwareUpdate(const QString& path);
    /// A new HidDevice for the update-mode identity, opened on the calling thread.
    bool openDev();
    /// The status step, and after it the erase step and the transfer, on the worker thread.
    void statUpadate(const QString& path);
    /// The erase step with the 4-byte status word, then the transfer, on the worker thread.
    void eraseUpadate(const QByteArray& data, const QString& path);
    /// Reads the file and sends it, on the worker thread.
    void sendFileDate(const QString& path);
    /// Sends the bytes as data reports, on the worker thread.
    void sendHidData(const QByteArray& fileData);
    /// The watchdog: the update has made no progress for the watchdog time.
    void timerUpdateSlot();
    /// The worker thread lives as long as this object; nothing to forget.
    void deleteLaterThread() {}

    /// The 7-byte size record: block count and 48-bit size. A missing file counts as 0 bytes.
    static QByteArray getFileSize(const QString& path);
    /// The whole file; empty, with a warning, when it cannot be read.
    static QByteArray transmissionData(const QString& path);

signals:
    /// The data reports begin; `reports` of them follow.
    void transferStarted(int reports);
    void backupSaved(const QString& path);
    /// The update succeeded; the controller restarts in normal mode.
    void succeeded();

private:
    void afterUpdateModeWait(const QString& path);
    void saveBackup();
    void replaceDevice();
    void onProgress(int value);
    /// `reason` is for the user when the update failed.
    void finish(bool success, const QString& reason = QString());
    bool refusesStart(const QString& path);
    /// Why the file at `path` cannot be sent (for the user, after a log line); empty when
    /// it can.
    QString fileProblem(const QString& path) const;

    FirmwareUpdate& m_outcome;
    Controller m_controller;
    SettingsSource m_settings;
    TransportFactory m_transportFactory;
    quint16 m_vendorId = 0;
    quint16 m_productId = 0;
    bool m_identityGiven = false;
    qint64 m_maxFileSize = DefaultMaxFileSize;
    Timing m_timing;
    QTimer m_updateTimer;
    std::unique_ptr<HidDevice> m_hidDevice;
    std::atomic<bool> m_cancelled{false};
    QThread m_transferThread;
    HidUpdateWorker* m_worker = nullptr;
    bool m_isRunning = false;
    bool m_workerBusy = false;
};
