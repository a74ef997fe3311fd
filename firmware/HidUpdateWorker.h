#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>

class HidDevice;

/// The HID update's steps that wait on the device: the open and its settling time, the status
/// and erase handshake with its retries, and the paced data transfer. Lives on the update's
/// worker thread, so the GUI thread never waits on the device. Each chain of steps ends with
/// exactly one ended().
class HidUpdateWorker : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        /// After the open, before the first status request.
        int openSettleMs = 1000;
        /// Before the erase request.
        int eraseDelayMs = 50;
        /// The longest wait for one handshake reply.
        int replyTimeoutMs = 1000;
        /// The controller's pace: one data report per interval.
        int reportIntervalMs = 10;
    };
    /// Repetitions after the first attempt of one handshake step.
    static constexpr int MaxRetries = 11;

    HidUpdateWorker(const std::atomic<bool>& cancelled, QObject* parent = nullptr);

    /// Set before any step is queued; the worker is its only user while a step runs.
    void setDevice(HidDevice* device) { m_device = device; }
    void setTiming(const Timing& timing) { m_timing = timing; }

public slots:
    /// Opens the device, waits for it to settle, then runs the status step.
    void openDevice(const QString& path);
    void status(const QString& path);
    void erase(const QByteArray& statusWord, const QString& path);
    void transfer(const QByteArray& fileData);

signals:
    /// After each full chunk: 0 to 99.
    void progress(int value);
    void transferStarted(int reports);
    /// `reason` says to the user why an update failed; empty on success and on a cancel.
    void ended(bool success, const QString& reason);

private:
    /// Sleeps, in short slices so a cancelled update stops soon; false when cancelled.
    bool pause(int ms) const;
    bool write(const QByteArray& report, const char* what);
    /// One request and its reply, with the retries; empty when none came.
    QByteArray exchange(const QByteArray& request, const char* what);
    /// Logs `detail`, closes the device and ends with `reason` for the user.
    void fail(const QString& detail, const QString& reason);

    const std::atomic<bool>& m_cancelled;
    HidDevice* m_device = nullptr;
    Timing m_timing;
};
