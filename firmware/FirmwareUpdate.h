#pragma once

#include "firmware/YmodemFileTransmit.h"

#include <QObject>

class QSerialPort;

/// The channel on which a firmware update reports its progress and outcome to the scene. The
/// HID update emits both signals from outside; the serial sender's detailed status is turned
/// into one outcome here.
class FirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit FirmwareUpdate(QObject* parent = nullptr);
    ~FirmwareUpdate() override;

    /// The serial sender whose progress and outcome this object relays; nothing in the
    /// editor starts it (quintrel-cli serial-update runs a sender of its own).
    YmodemFileTransmit* fileTransmit() const { return m_fileTransmit; }

    /// Why the last update failed, for the user; empty after a success. Set before
    /// transStatus(false), so its receivers can show it.
    Q_INVOKABLE QString failureReason() const { return m_failureReason; }
    void setFailureReason(const QString& reason) { m_failureReason = reason; }

signals:
    /// Progress of the running update in percent.
    void transmitProgress(int value);
    /// End of the running update, true for success.
    void transStatus(bool isSuccess);

private slots:
    /// Establish and transmit change nothing; finish ends in success, every other status in
    /// failure.
    void transmitStatus(YmodemFileTransmit::Status status);

private:
    // Never configured or opened: the sender has a port of its own.
    QSerialPort* m_port;
    YmodemFileTransmit* m_fileTransmit;
    QString m_failureReason;
};
