/*
 * Carries HID reports over a Unix stream socket, which keeps no message borders, so reports travel
 * as length-prefixed frames. Both enumerating and opening go through connectTo(), which succeeds
 * only once the peer's identity frame has been parsed. Bytes received beyond one frame wait in
 * m_received for the next read, and close() drops them together with the descriptor.
 */
#include "firmware/SimHidTransport.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

SimHidTransport::SimHidTransport(const QString& socketPath) : m_socketPath(socketPath) {}

SimHidTransport::~SimHidTransport()
{
    close();
}

// Learns the ids by really connecting, since they come from the identity frame; a socket that
// nobody serves gives an empty list.
QList<HidTransport::Interface> SimHidTransport::enumerate(quint16 vendorId, quint16 productId)
{
    QList<Interface> found;
    if (!connectTo(m_socketPath))
        return found;
    const Interface interface = m_identity.interface;
    close();
    if (interface.vendorId == vendorId && interface.productId == productId)
        found.append(interface);
    return found;
}

bool SimHidTransport::open(const QString& path)
{
    close();
    return connectTo(path);
}

bool SimHidTransport::connectTo(const QString& path)
{
    sockaddr_un address{};
    const QByteArray name = path.toLocal8Bit();
    // The name has to leave room for the terminating zero, which the zeroed address supplies: with
    // Linux's 108-byte sun_path, 107 bytes still fit.
    if (name.isEmpty() || name.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    QByteArray payload;
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        receiveFrame(&payload, IdentityTimeoutMs) != 1 ||
        !SimHidProtocol::parseIdentity(payload, &m_identity)) {
        close();
        return false;
    }
    m_identity.interface.path = path;
    return true;
}

void SimHidTransport::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_received.clear();
}

int SimHidTransport::write(const uchar* data, int length)
{
    if (m_fd < 0)
        return -1;
    const QByteArray frame =
        SimHidProtocol::frame(QByteArray(reinterpret_cast<const char*>(data), length));
    qsizetype sent = 0;
    // The socket may take only part of the frame, so the loop sends on from `sent`. MSG_NOSIGNAL
    // turns a vanished peer into an error return instead of a SIGPIPE.
    while (sent < frame.size()) {
        const ssize_t n =
            ::send(m_fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        sent += n;
    }
    // The caller counts report bytes, so the frame's length prefix is left out.
    return length;
}

int SimHidTransport::read(uchar* buffer, int length, int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    QByteArray payload;
    const int got = receiveFrame(&payload, timeoutMs);
    if (got <= 0)
        return got;
    const int copied = qMin(length, int(payload.size()));
    std::memcpy(buffer, payload.constData(), size_t(copied));
    return copied;
}

int SimHidTransport::receiveFrame(QByteArray* payload, int timeoutMs)
{
    // One deadline spans all rounds, so a frame that trickles in cannot stretch the wait. A
    // time-out keeps the partial frame in m_received for the next call.
    const QDeadlineTimer deadline(timeoutMs);
    while (!SimHidProtocol::takeFrame(&m_received, payload)) {
        pollfd waited{m_fd, POLLIN, 0};
        const int ready = ::poll(&waited, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        m_received.append(chunk, int(n));
    }
    return 1;
}
