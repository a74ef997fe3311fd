/*
 * Plays the device side of a firmware update over a local socket, with framed HID reports in both
 * directions. begin() resets the state and listens; bytes from the host pass through readReports()
 * to handle(), which picks the action by the command byte. Data counts only after an accepted
 * erase request has set the size, and reaching that size writes the firmware. Success, a lost
 * host, a failed listen and the unplug fault end in leave(), which tears down the connection and
 * emits finished after a pause.
 */
#include "sim/SocketUpdateMode.h"

#include "firmware/HidReports.h"
#include "firmware/SimHidProtocol.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTimer>

namespace {

// What the simulator reports as its status word; the host must echo it in the erase request.
const QByteArray StatusWord = QByteArrayLiteral("\x51\x4b\x37\x30");
constexpr int SlowReplyMs = 300;
constexpr int RestartMs = 200;

QByteArray inputReport(const QByteArray& start)
{
    return start.leftJustified(HidReports::ReportSize, '\0');
}

// Reads six bytes, lowest first, from behind the status word and one further byte: 00 01 00 00 00
// 00 gives 256. The uchar cast keeps a byte such as FF from being sign-extended and setting the
// higher bits.
qint64 announcedSize(const QByteArray& request)
{
    qint64 size = 0;
    for (int i = 0; i < 6; ++i)
        size |= qint64(uchar(request.at(2 + HidReports::StatusWordSize + 1 + i))) << (8 * i);
    return size;
}

} // namespace

SocketUpdateMode::SocketUpdateMode(const QString& socketPath, const QString& firmwareOut,
                                   QObject* parent)
    : UpdateModeService(parent), m_socketPath(socketPath), m_firmwareOut(firmwareOut)
{
}

SocketUpdateMode::~SocketUpdateMode()
{
    if (m_server)
        m_server->close();
}

void SocketUpdateMode::begin()
{
    m_active = true;
    m_firmware.clear();
    m_received.clear();
    m_announcedSize = -1;
    // A socket file left behind by a killed process would make listen() fail.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // Limits the socket to the same user; it takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SocketUpdateMode::accept);
    if (!m_server->listen(m_socketPath)) {
        leave(QStringLiteral("cannot serve HID on %1: %2")
                  .arg(m_socketPath, m_server->errorString()));
        return;
    }
    qInfo().noquote() << "quintrel-sim: update mode, HID on" << m_socketPath;
}

void SocketUpdateMode::accept()
{
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    // A pending connection is a child of the server, so without a new parent it would be deleted
    // along with the server in leave().
    socket->setParent(this);
    SimHidProtocol::Identity identity;
    identity.interface = {m_socketPath, VendorId, ProductId, 0xFF00, 0x01};
    identity.lengths = {HidReports::ReportSize, HidReports::ReportSize};
    socket->write(SimHidProtocol::frame(SimHidProtocol::identityPayload(identity)));
    // Listing the interfaces connects and goes again; only a connection that sends reports
    // is the host of the update.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (m_host != socket) {
            // A change of host drops the bytes of an unfinished frame, which would otherwise
            // corrupt the new host's first one.
            m_host = socket;
            m_received.clear();
        }
        readReports();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        socket->deleteLater();
        if (m_host == socket && m_active)
            leave(QStringLiteral("the host went away before the firmware was complete"));
    });
}

void SocketUpdateMode::readReports()
{
    m_received.append(m_host->readAll());
    QByteArray report;
    // A read may hold part of a frame or several; the rest waits in m_received. handle() can end
    // update mode and clear m_host, so m_active is tested before each further frame.
    while (m_active && SimHidProtocol::takeFrame(&m_received, &report))
        handle(report);
}

void SocketUpdateMode::handle(const QByteArray& report)
{
    if (report.size() < 2 || report.at(0) != HidReports::ReportId) {
        qWarning().noquote() << "quintrel-sim: HID report without report ID 01:"
                             << report.left(4).toHex(' ');
        return;
    }
    switch (report.at(1)) {
    case HidReports::StatusCommand:
        answerStatus();
        break;
    case HidReports::EraseCommand:
        answerErase(report);
        break;
    case HidReports::DataCommand:
        takeData(report);
        break;
    default:
        qWarning().noquote() << "quintrel-sim: unknown HID command" << report.mid(1, 1).toHex();
    }
}

void SocketUpdateMode::reply(const QByteArray& report)
{
    // Only the answer is withheld: an erase request has taken effect by now, and data reports are
    // still collected.
    if (m_fault == SimController::Fault::HidSilence)
        return;
    QLocalSocket* host = m_host;
    const QByteArray frame = SimHidProtocol::frame(report);
    if (m_fault == SimController::Fault::SlowHid) {
        // The socket is the timer's context, so a late reply is dropped if the socket has been
        // deleted by then.
        QTimer::singleShot(SlowReplyMs, host, [host, frame] { host->write(frame); });
        return;
    }
    host->write(frame);
}

void SocketUpdateMode::answerStatus()
{
    qInfo() << "quintrel-sim: HID status request";
    reply(inputReport(QByteArray(1, HidReports::ReportId) + StatusWord));
}

void SocketUpdateMode::answerErase(const QByteArray& request)
{
    const QByteArray word = request.mid(2, HidReports::StatusWordSize);
    const qint64 size = announcedSize(request);
    // The byte ahead of the size must match the first byte of the record built from that size, so
    // a request whose two figures disagree is rejected.
    const bool blocksMatch = request.at(6) == HidReports::sizeRecord(size).at(0);
    const bool accepted = word == StatusWord && blocksMatch && size > 0 &&
                          m_fault != SimController::Fault::RejectedErase;
    qInfo().noquote() << QStringLiteral("quintrel-sim: HID erase request for %1 bytes: %2")
                             .arg(size)
                             .arg(accepted ? "accepted" : "rejected");
    // A rejection leaves the size as it was; while that is -1, takeData() ignores data.
    if (accepted)
        m_announcedSize = size;
    reply(inputReport(accepted ? QByteArrayLiteral("\x02\x01") : QByteArrayLiteral("\x02\x00")));
}

void SocketUpdateMode::takeData(const QByteArray& report)
{
    if (m_announcedSize < 0) {
        qWarning() << "quintrel-sim: HID data report before an accepted erase request";
        return;
    }
    m_firmware.append(report.mid(2, HidReports::ChunkSize));
    // With 1000 bytes announced, the fault strikes once 500 have arrived. It is tested before
    // completion, so no firmware is written while it is set.
    if (m_fault == SimController::Fault::HidUnplug && m_firmware.size() * 2 >= m_announcedSize) {
        unplug();
        return;
    }
    if (m_firmware.size() >= m_announcedSize)
        writeFirmware();
}

void SocketUpdateMode::writeFirmware()
{
    // The last report can carry more than the firmware needs: with 100 bytes announced and 120
    // collected, the 20 left over should be zeros. Other values only cause a warning and are cut
    // off too.
    const QByteArray padding = m_firmware.mid(int(m_announcedSize));
    if (padding.count('\0') != padding.size())
        qWarning() << "quintrel-sim: the last data report is not zero-filled after the firmware";
    m_firmware.truncate(int(m_announcedSize));
    if (!m_firmwareOut.isEmpty()) {
        // QSaveFile replaces the target only at commit(), so a failed write leaves no half-written
        // firmware there. A failure is logged, and update mode still ends.
        QSaveFile file(m_firmwareOut);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_firmware) != m_firmware.size() ||
            !file.commit())
            qWarning().noquote() << "quintrel-sim: cannot write" << m_firmwareOut << ":"
                                 << file.errorString();
    }
    leave(QStringLiteral("firmware of %1 bytes received").arg(m_firmware.size()));
}

void SocketUpdateMode::unplug()
{
    qInfo() << "quintrel-sim: unplugged in the middle of the update after" << m_firmware.size()
            << "bytes";
    leave(QStringLiteral("unplugged"));
}

void SocketUpdateMode::leave(const QString& why)
{
    // Makes a second call harmless, so finished is scheduled once for each begin().
    if (!m_active)
        return;
    m_active = false;
    qInfo().noquote() << "quintrel-sim: leaving update mode:" << why;
    if (m_host) {
        // abort() can emit disconnected at once, so the handlers are detached first. Deletion is
        // deferred because this may be running inside a signal of that very socket.
        m_host->disconnect(this);
        m_host->abort();
        m_host->deleteLater();
        m_host = nullptr;
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    // A real controller takes a moment to restart in normal mode.
    QTimer::singleShot(RestartMs, this, &UpdateModeService::finished);
}
