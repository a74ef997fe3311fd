#pragma once

#include "firmware/Ymodem.h"

#include <QMetaType>
#include <QObject>
#include <QString>

class QFile;
class QSerialPort;
class QTimer;

/// Sends one file over a serial port with YMODEM: drives the engine from a 10 ms timer,
/// reads the file for it and reports progress and status. The port is the one set with
/// setPortName (the setting Serial/Port) at 115 200 baud, 8 data bits, no parity, 1 stop bit,
/// no flow control.
class YmodemFileTransmit : public QObject, public Ymodem
{
    Q_OBJECT
public:
    explicit YmodemFileTransmit(QObject* parent = nullptr);
    ~YmodemFileTransmit() override;

    /// The serial device (such as "/dev/ttyUSB0"), handed in by whoever starts the sender.
    void setPortName(const QString& name);
    /// The whole path of the port's device ("/dev/ttyUSB0"; portName() leaves "/dev/" off).
    QString portLocation() const;
    QString portName() const;

    /// Starts sending `filePath`: opens the port for reading and writing and waits for the
    /// receiver's first C. False, with a warning, when a transfer is running or the port
    /// cannot be opened; then no status follows. Otherwise the transfer ends in exactly one
    /// final transmitStatus (finish, abort, timeout or error) once the port is closed.
    bool startTransmit(const QString& filePath);
    /// Cancels a running transfer: the receiver gets the cancel bytes and the final status
    /// is StatusAbort. Does nothing when no transfer runs.
    void stopTransmit();
    bool isTransmitting() const;

    /// The port's last error text, for a failed start.
    QString portError() const;

signals:
    void transmitProgress(int progress);
    void transmitStatus(YmodemFileTransmit::Status status);

private slots:
    void readTimeOut();
    void writeTimeOut();

protected:
    /// The line itself; tests put a scripted receiver in its place.
    virtual bool openPort();
    virtual void closePort();
    uint32_t read(uint8_t* buffer, uint32_t length) override;
    uint32_t write(const uint8_t* buffer, uint32_t length) override;
    uint32_t readAll() override;

private:
    Code callback(Status status, uint8_t* buffer, uint32_t* length) override;
    Code establish(uint8_t* buffer, uint32_t* length);
    Code transmitNext(uint8_t* buffer, uint32_t* length);
    Code endTransfer(Status status);
    void portFailed();
    QByteArray fileNameBlockData() const;

    QFile* m_file;
    QTimer* m_readTimer;
    QTimer* m_writeTimer;
    QSerialPort* m_serialPort;
    int m_progress = 0;
    Status m_status = StatusEstablish;
    qint64 m_fileSize = 0;
    qint64 m_fileCount = 0;
    bool m_running = false;
    bool m_handlingPortFailure = false;
};

Q_DECLARE_METATYPE(YmodemFileTransmit::Status)
