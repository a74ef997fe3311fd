#pragma once

#include "sim/UpdateModeService.h"

#include <QByteArray>
#include <QString>

class QLocalServer;
class QLocalSocket;

/// The controller's update mode on a local socket (the editor's HID backend "sim:<path>"):
/// answers the status and erase requests, takes the data reports, checks them, writes the
/// firmware to a file once the announced size has arrived, and goes back to normal mode. Also
/// back to normal mode when the host goes away before that, so a test can go on.
class SocketUpdateMode : public UpdateModeService
{
    Q_OBJECT
public:
    /// The identity served: the update-mode default of the editor's settings.
    static constexpr quint16 VendorId = 0x4B51;
    static constexpr quint16 ProductId = 0xF070;

    SocketUpdateMode(const QString& socketPath, const QString& firmwareOut,
                     QObject* parent = nullptr);
    ~SocketUpdateMode() override;

    bool isAvailable() const override { return !m_socketPath.isEmpty(); }
    void begin() override;
    void setFault(SimController::Fault fault) override { m_fault = fault; }

private:
    void accept();
    void readReports();
    void handle(const QByteArray& report);
    void answerStatus();
    void answerErase(const QByteArray& report);
    void takeData(const QByteArray& report);
    void reply(const QByteArray& report);
    void writeFirmware();
    void unplug();
    void leave(const QString& why);

    QString m_socketPath;
    QString m_firmwareOut;
    SimController::Fault m_fault = SimController::Fault::None;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_host = nullptr;
    QByteArray m_received;
    QByteArray m_firmware;
    qint64 m_announcedSize = -1;
    bool m_active = false;
};
