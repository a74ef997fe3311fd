#pragma once

#include "sim/SocketUpdateMode.h"
#include "sim/UpdateModeService.h"
#include "sim/UsbGadget.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QLocalSocket;
class QSocketNotifier;

/// The controller's update mode as a controller on a desk shows it: after the MIDI device has
/// left the bus, a second USB device under the update-mode identity with one HID function
/// (UhidUpdateMode's report descriptor), which this machine's usbhid takes and gives a hidraw
/// node; the simulator serves the reports on the gadget side's /dev/hidgN. The device leaves
/// the bus again when update mode is over. The reports themselves are SocketUpdateMode's
/// business, reached on a private socket as UhidUpdateMode does.
class HidGadgetUpdateMode : public UpdateModeService
{
    Q_OBJECT
public:
    HidGadgetUpdateMode(const QString& firmwareOut, const QString& serial,
                        QObject* parent = nullptr);
    ~HidGadgetUpdateMode() override;

    bool isAvailable() const override { return true; }
    void begin() override;
    void setFault(SimController::Fault fault) override { m_reports.setFault(fault); }

private:
    bool plugDevice(QString* error);
    bool openReportNode(QString* error);
    void unplugDevice();
    void readOutputReports();
    void readReplies();
    void writeInputReports();
    void onReportsFinished();

    QString m_socketPath;
    SocketUpdateMode m_reports;
    UsbGadget m_gadget;
    QString m_serial;
    QLocalSocket* m_link = nullptr;
    QByteArray m_fromLink;
    bool m_identitySeen = false;
    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QList<QByteArray> m_inputReports;
};
