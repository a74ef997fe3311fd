#include "sim/UhidUpdateMode.h"

#include "firmware/HidReports.h"
#include "firmware/SimHidProtocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

namespace {

constexpr quint16 busUsb = 0x03;
const char deviceName[] = "Kalvor Quintrel M70 update mode";

bool writeEvent(int fd, const uhid_event& event)
{
    return ::write(fd, &event, sizeof event) == ssize_t(sizeof event);
}

QString privateSocketPath()
{
    return QDir::temp().filePath(
        QStringLiteral("quintrel-sim-uhid-%1").arg(QCoreApplication::applicationPid()));
}

} // namespace

UhidUpdateMode::UhidUpdateMode(const QString& firmwareOut, QObject* parent)
    : UpdateModeService(parent), m_socketPath(privateSocketPath()),
      m_reports(m_socketPath, firmwareOut)
{
    connect(&m_reports, &UpdateModeService::finished, this, &UhidUpdateMode::onReportsFinished);
}

UhidUpdateMode::~UhidUpdateMode()
{
    destroyDevice();
}

// Usage page FF00, usage 1; 64-byte reports with their ID: output and input report 1 (the
// requests and the status reply) and input report 2 (the erase reply, whose first byte is 02).
QByteArray UhidUpdateMode::reportDescriptor()
{
    const char dataBytes = char(HidReports::ReportSize - 1);
    const char descriptor[] = {
        '\x06', '\x00',    '\xFF', // Usage Page (vendor FF00)
        '\x09', '\x01',            // Usage (1)
        '\xA1', '\x01',            // Collection (application)
        '\x15', '\x00',            //   Logical Minimum (0)
        '\x26', '\xFF',    '\x00', //   Logical Maximum (255)
        '\x75', '\x08',            //   Report Size (8 bits)
        '\x95', dataBytes,         //   Report Count
        '\x85', '\x01',            //   Report ID (1)
        '\x09', '\x01',            //   Usage (1)
        '\x81', '\x02',            //   Input (data, variable, absolute)
        '\x09', '\x01',            //   Usage (1)
        '\x91', '\x02',            //   Output (data, variable, absolute)
        '\x85', '\x02',            //   Report ID (2)
        '\x09', '\x01',            //   Usage (1)
        '\x81', '\x02',            //   Input (data, variable, absolute)
        '\xC0',                    // End Collection
    };
    return QByteArray(descriptor, sizeof descriptor);
}

void UhidUpdateMode::begin()
{
    m_reports.begin();
    m_fromLink.clear();
    m_identitySeen = false;
    m_link = new QLocalSocket(this);
    connect(m_link, &QLocalSocket::readyRead, this, &UhidUpdateMode::readReplies);
    m_link->connectToServer(m_socketPath);
    QString error;
    if (!m_link->waitForConnected(2000) || !createDevice(&error)) {
        qWarning().noquote() << "quintrel-sim: no uhid device:"
                             << (error.isEmpty() ? m_link->errorString() : error);
        // Dropping the link makes the report side leave update mode.
        m_link->abort();
        return;
    }
    qInfo() << "quintrel-sim: update mode, HID through /dev/uhid";
}

bool UhidUpdateMode::createDevice(QString* error)
{
    m_uhid = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (m_uhid < 0) {
        *error = QStringLiteral("cannot open /dev/uhid: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_CREATE2;
    uhid_create2_req& request = event.u.create2;
    std::strncpy(reinterpret_cast<char*>(request.name), deviceName, sizeof request.name - 1);
    const QByteArray descriptor = reportDescriptor();
    request.rd_size = quint16(descriptor.size());
    std::memcpy(request.rd_data, descriptor.constData(), size_t(descriptor.size()));
    request.bus = busUsb;
    request.vendor = SocketUpdateMode::VendorId;
    request.product = SocketUpdateMode::ProductId;
    if (!writeEvent(m_uhid, event)) {
        *error = QStringLiteral("uhid refused the device: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_notifier = new QSocketNotifier(m_uhid, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UhidUpdateMode::readKernelEvents);
    return true;
}

void UhidUpdateMode::destroyDevice()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_uhid < 0)
        return;
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_DESTROY;
    writeEvent(m_uhid, event);
    ::close(m_uhid);
    m_uhid = -1;
}

// The host's output reports (hid_write on hidraw) arrive here, report ID first.
void UhidUpdateMode::readKernelEvents()
{
    uhid_event event;
    while (m_uhid >= 0 && ::read(m_uhid, &event, sizeof event) > 0) {
        if (event.type != UHID_OUTPUT || !m_link)
            continue;
        const QByteArray report(reinterpret_cast<const char*>(event.u.output.data),
                                int(event.u.output.size));
        m_link->write(SimHidProtocol::frame(report));
    }
}

// The report side's answers become input reports; its first frame is its identity, which the
// kernel device already carries.
void UhidUpdateMode::readReplies()
{
    m_fromLink.append(m_link->readAll());
    QByteArray payload;
    while (SimHidProtocol::takeFrame(&m_fromLink, &payload)) {
        if (!m_identitySeen) {
            m_identitySeen = true;
            continue;
        }
        sendInputReport(payload);
    }
}

void UhidUpdateMode::sendInputReport(const QByteArray& report)
{
    if (m_uhid < 0)
        return;
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_INPUT2;
    const int size = qMin(report.size(), int(sizeof event.u.input2.data));
    event.u.input2.size = quint16(size);
    std::memcpy(event.u.input2.data, report.constData(), size_t(size));
    if (!writeEvent(m_uhid, event))
        qWarning() << "quintrel-sim: uhid refused an input report:" << strerror(errno);
}

// The device goes as the controller restarts in normal mode.
void UhidUpdateMode::onReportsFinished()
{
    destroyDevice();
    if (m_link) {
        m_link->disconnect(this);
        m_link->abort();
        m_link->deleteLater();
        m_link = nullptr;
    }
    emit finished();
}
