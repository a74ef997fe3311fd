/*
 * Shows the update mode to a USB host as a HID gadget and relays its reports to m_reports over a
 * private local socket. begin() starts the report side, connects to it and plugs in the device.
 * Output reports of the host are then framed onto the link, and the frames that come back wait in
 * m_inputReports until the gadget takes them. When the report side finishes, the device is
 * unplugged, the link dropped and finished() passed on.
 */
#include "sim/HidGadgetUpdateMode.h"

#include "firmware/HidReports.h"
#include "firmware/SimHidProtocol.h"
#include "sim/UhidUpdateMode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString privateSocketPath()
{
    // The process ID keeps the sockets of two simulators running side by side apart.
    return QDir::temp().filePath(
        QStringLiteral("quintrel-sim-hidg-%1").arg(QCoreApplication::applicationPid()));
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

HidGadgetUpdateMode::HidGadgetUpdateMode(const QString& firmwareOut, const QString& serial,
                                         QObject* parent)
    : UpdateModeService(parent), m_socketPath(privateSocketPath()),
      m_reports(m_socketPath, firmwareOut), m_gadget(QStringLiteral("update")), m_serial(serial)
{
    connect(&m_reports, &UpdateModeService::finished, this,
            &HidGadgetUpdateMode::onReportsFinished);
}

HidGadgetUpdateMode::~HidGadgetUpdateMode()
{
    unplugDevice();
}

void HidGadgetUpdateMode::begin()
{
    // The report side has to be started before the link connects to its socket path. Leftover
    // bytes and the identity flag are reset because the new link starts with an identity frame
    // again.
    m_reports.begin();
    m_fromLink.clear();
    m_identitySeen = false;
    m_link = new QLocalSocket(this);
    connect(m_link, &QLocalSocket::readyRead, this, &HidGadgetUpdateMode::readReplies);
    m_link->connectToServer(m_socketPath);
    QString error;
    if (!m_link->waitForConnected(2000) || !plugDevice(&error)) {
        // An empty error means that plugDevice() was not reached, so the reason lies with the
        // link.
        qWarning().noquote() << "quintrel-sim: no USB HID gadget:"
                             << (error.isEmpty() ? m_link->errorString() : error);
        // Dropping the link makes the report side leave update mode.
        m_link->abort();
        return;
    }
    qInfo() << "quintrel-sim: update mode, HID as a USB gadget";
}

bool HidGadgetUpdateMode::plugDevice(QString* error)
{
    UsbGadget::Identity identity;
    identity.vendorId = SocketUpdateMode::VendorId;
    identity.productId = SocketUpdateMode::ProductId;
    identity.product = QStringLiteral("Kalvor Quintrel M70 update mode");
    identity.serial = m_serial;
    // The gadget is created once and kept: unplugging only unbinds it, so a later begin() just
    // binds it again.
    if (!m_gadget.isCreated() && !m_gadget.createHid(identity, UhidUpdateMode::reportDescriptor(),
                                                     HidReports::ReportSize, error))
        return false;
    // The report node is opened only after binding succeeds.
    return m_gadget.bind(error) && openReportNode(error);
}

// The function's "dev" attribute names the character device of /dev/hidgN.
bool HidGadgetUpdateMode::openReportNode(QString* error)
{
    QFile dev(m_gadget.functionPath() + "/dev");
    const QByteArray numbers = dev.open(QIODevice::ReadOnly) ? dev.readAll().trimmed() : "";
    // The attribute reads "major:minor", and the minor number is the N of the node: "236:0" gives
    // /dev/hidg0.
    const QString path =
        QStringLiteral("/dev/hidg%1").arg(QString::fromLatin1(numbers.split(':').value(1)));
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (numbers.isEmpty() || m_fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, errnoText());
        return false;
    }
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this,
            &HidGadgetUpdateMode::readOutputReports);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    // An idle node is writable nearly all the time, so this notifier stays off until a report has
    // to wait.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this,
            &HidGadgetUpdateMode::writeInputReports);
    return true;
}

void HidGadgetUpdateMode::unplugDevice()
{
    // Runs both at the end of an update and from the destructor, so the pointers and the
    // descriptor are reset to make a repeat harmless. The notifiers go before the descriptor they
    // watch is closed, and reports still waiting are dropped with the device.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_inputReports.clear();
    m_gadget.unbind();
}

// Each read is one output report of the host (hid_write on hidraw), report ID first.
void HidGadgetUpdateMode::readOutputReports()
{
    char report[HidReports::ReportSize * 2];
    for (;;) {
        const ssize_t size = ::read(m_fd, report, sizeof report);
        // A broken descriptor keeps signalling, so its notifier is turned off. EAGAIN and EINTR
        // only end this round, and the notifier calls again when there is more.
        if (size < 0 && errno != EAGAIN && errno != EINTR)
            m_readNotifier->setEnabled(false); // the function went with the device
        if (size <= 0)
            break;
        // Without a link the reports are still read, but dropped.
        if (m_link)
            m_link->write(SimHidProtocol::frame(QByteArray(report, int(size))));
    }
}

// The report side's answers become input reports; its first frame is its identity, which the
// USB device already carries.
void HidGadgetUpdateMode::readReplies()
{
    m_fromLink.append(m_link->readAll());
    QByteArray payload;
    // One read may bring several frames or part of one; an incomplete frame stays in m_fromLink
    // for the next call.
    while (SimHidProtocol::takeFrame(&m_fromLink, &payload)) {
        if (!m_identitySeen) {
            m_identitySeen = true;
            continue;
        }
        // Shorter answers are filled with zero bytes up to the report size the gadget was created
        // with.
        m_inputReports.append(payload.leftJustified(HidReports::ReportSize, '\0'));
    }
    writeInputReports();
}

// The function holds one input report until the host has taken it; the rest wait here.
void HidGadgetUpdateMode::writeInputReports()
{
    while (m_fd >= 0 && !m_inputReports.isEmpty()) {
        const QByteArray& report = m_inputReports.constFirst();
        const ssize_t written = ::write(m_fd, report.constData(), size_t(report.size()));
        // The report stays first in the list and is tried again once the node is writable, which
        // keeps the order.
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // Any other failure costs only this report: it is removed like a written one, so it cannot
        // block those behind it.
        if (written < 0)
            qWarning() << "quintrel-sim: the HID gadget refused an input report:"
                       << std::strerror(errno);
        m_inputReports.removeFirst();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_inputReports.isEmpty());
}

// The device leaves the bus as the controller restarts in normal mode.
void HidGadgetUpdateMode::onReportsFinished()
{
    unplugDevice();
    if (m_link) {
        // Disconnecting first keeps abort() from calling back into this object, and deleteLater()
        // leaves the link alive until control is back in the event loop.
        m_link->disconnect(this);
        m_link->abort();
        m_link->deleteLater();
        m_link = nullptr;
    }
    // Emitted last, so that listeners find the device already unplugged and the link gone.
    emit finished();
}
