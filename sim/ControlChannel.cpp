/*
 * Feeds control lines from standard input and from local socket connections to one handler and
 * sends each answer back where its line came from. Every source has its own ControlLineReader, so
 * half a line from one connection never mixes with bytes from another. The event loop drives the
 * reading, and flush() is the one place that waits for a client.
 */
#include "sim/ControlChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

ControlChannel::ControlChannel(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

ControlChannel::~ControlChannel()
{
    flush();
}

void ControlChannel::readStandardInput()
{
    if (m_stdinNotifier)
        return;
    m_stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdinNotifier, &QSocketNotifier::activated, this, &ControlChannel::onStandardInput);
}

bool ControlChannel::listen(const QString& path, QString* error)
{
    m_server = new QLocalServer(this);
    // The access option takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ControlChannel::onNewConnection);
    return true;
}

void ControlChannel::printLine(const QString& line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

void ControlChannel::flush()
{
    if (!m_server)
        return;
    // Accepted sockets are children of the server, so this finds them without a list of its own.
    // Each may hold up the caller for at most 500 ms.
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>()) {
        if (socket->bytesToWrite() > 0)
            socket->waitForBytesWritten(500);
    }
}

void ControlChannel::onStandardInput()
{
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        // A descriptor at its end stays readable, so an enabled notifier would fire without pause.
        m_stdinNotifier->setEnabled(false);
        return;
    }
    m_stdinLines.feed(QByteArray(chunk, int(count)), m_handler, &ControlChannel::printLine);
}

void ControlChannel::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket] { onSocketReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The entry must go with the socket, or a later socket at the same address would inherit
        // its unfinished line.
        connect(socket, &QObject::destroyed, this,
                [this, socket] { m_socketLines.remove(socket); });
    }
}

void ControlChannel::onSocketReadable(QLocalSocket* socket)
{
    m_socketLines[socket].feed(socket->readAll(), m_handler, [socket](const QString& answer) {
        socket->write(answer.toUtf8().append('\n'));
        socket->flush();
    });
}
