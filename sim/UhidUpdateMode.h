#pragma once

#include "sim/SocketUpdateMode.h"
#include "sim/UpdateModeService.h"

#include <QByteArray>
#include <QString>

class QLocalSocket;
class QSocketNotifier;

/// The controller's update mode as a real HID device through /dev/uhid, so hidapi opens it
/// through hidraw exactly as the controller on a desk: vendor-defined usage page FF00, 64-byte
/// input and output reports with their report ID (1, and 2 for the erase reply), the
/// update-mode IDs of the editor's settings.
/// The reports themselves are SocketUpdateMode's business: this class carries them between
/// the kernel and a SocketUpdateMode on a private socket, so both serve the same device.
class UhidUpdateMode : public UpdateModeService
{
    Q_OBJECT
public:
    explicit UhidUpdateMode(const QString& firmwareOut, QObject* parent = nullptr);
    ~UhidUpdateMode() override;

    bool isAvailable() const override { return true; }
    void begin() override;
    void setFault(SimController::Fault fault) override { m_reports.setFault(fault); }

    /// The report descriptor the device declares.
    static QByteArray reportDescriptor();

private:
    bool createDevice(QString* error);
    void destroyDevice();
    void readKernelEvents();
    void readReplies();
    void sendInputReport(const QByteArray& report);
    void onReportsFinished();

    QString m_socketPath;
    SocketUpdateMode m_reports;
    QLocalSocket* m_link = nullptr;
    QByteArray m_fromLink;
    bool m_identitySeen = false;
    int m_uhid = -1;
    QSocketNotifier* m_notifier = nullptr;
};
