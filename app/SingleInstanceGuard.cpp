#include "app/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char s_showRequest[] = "show\n";
// Followed by a path in UTF-8 and a line feed: open this preset, then show.
const char s_openRequest[] = "open ";
const int s_connectTimeoutMs = 1000;
// A running instance may be between its claim and its first served connection (it is
// starting at the same moment); it gets this long to answer before the start gives up.
const int s_answerTimeoutMs = 10000;
const int s_retryIntervalMs = 50;
// sockaddr_un holds 108 bytes; stay clear of the limit.
const int s_maxSocketPathLength = 100;

QString s_key;
// Destroyed at normal exit, which removes the lock file; after a crash the file names a
// dead process and the next claim takes it over.
std::unique_ptr<QLockFile> s_lock;
SingleInstanceGuard::OpenHandler s_openHandler;

enum class Claim
{
    Taken,
    HeldElsewhere,
    Unavailable
};

Claim claim(const QString& key)
{
    auto lock = std::make_unique<QLockFile>(SingleInstanceGuard::lockFilePath(key));
    lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    if (lock->tryLock(0)) {
        s_lock = std::move(lock);
        return Claim::Taken;
    }
    return lock->error() == QLockFile::LockFailedError ? Claim::HeldElsewhere : Claim::Unavailable;
}

bool askToShow(const QString& name, const QString& presetFile)
{
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::WriteOnly);
    if (!socket.waitForConnected(s_connectTimeoutMs))
        return false;
    // A line feed would end the request inside the name; such a path is not handed over.
    if (!presetFile.isEmpty() && !presetFile.contains(QLatin1Char('\n')))
        socket.write(s_openRequest + presetFile.toUtf8() + '\n');
    else
        socket.write(s_showRequest);
    socket.waitForBytesWritten(s_connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

QString runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

QString instanceBaseName(const QString& key)
{
    QString name = key;
    for (QChar& c : name) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    }
    return name + QLatin1Char('-') + userId();
}

void showWindow()
{
    const QString title = QString::fromLatin1(SingleInstanceGuard::windowTitle());
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() != title)
            continue;
        window->showNormal();
        window->raise();
        window->requestActivate();
        qDebug() << "Another start asked for the window: brought it to the front";
        return;
    }
    qDebug() << "Another start asked for the window, but none is titled" << title;
}

void serve(QLocalSocket* socket)
{
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        if (!socket->canReadLine())
            return;
        const QByteArray line = socket->readLine();
        if (line == s_showRequest) {
            showWindow();
        } else if (line.startsWith(s_openRequest) && line.endsWith('\n')) {
            const QString path =
                QString::fromUtf8(line.mid(int(sizeof s_openRequest) - 1).chopped(1));
            qDebug() << "Another start handed over the preset" << path;
            if (s_openHandler)
                s_openHandler(path);
            showWindow();
        }
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

const char* SingleInstanceGuard::windowTitle()
{
    return "kalvorDesk2widonw";
}

QString SingleInstanceGuard::serverName(const QString& key)
{
    const QString path =
        runtimeFolder() + QLatin1Char('/') + instanceBaseName(key) + QStringLiteral(".socket");
    if (path.toLocal8Bit().size() <= s_maxSocketPathLength)
        return path;
    return QDir::tempPath() + QLatin1Char('/') + instanceBaseName(key) + QStringLiteral(".socket");
}

QString SingleInstanceGuard::lockFilePath(const QString& key)
{
    return runtimeFolder() + QLatin1Char('/') + instanceBaseName(key) + QStringLiteral(".lock");
}

void SingleInstanceGuard::setOpenHandler(OpenHandler handler)
{
    s_openHandler = std::move(handler);
}

bool SingleInstanceGuard::isAnotherInstanceRunning(const QString& key, const QString& presetFile)
{
    s_key = key;
    const QString name = serverName(key);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (claim(key)) {
        case Claim::Taken:
            // Whatever still answers to the name belongs to a process that lost the claim.
            QLocalServer::removeServer(name);
            return false;
        case Claim::Unavailable:
            // No lock can be taken here: fall back on the socket alone.
            if (askToShow(name, presetFile))
                return true;
            QLocalServer::removeServer(name);
            return false;
        case Claim::HeldElsewhere:
            if (askToShow(name, presetFile))
                return true;
            break;
        }
        if (waited.elapsed() > s_answerTimeoutMs) {
            qWarning() << "Another instance holds" << lockFilePath(key) << "but does not answer";
            return true;
        }
        QThread::msleep(s_retryIntervalMs);
    }
}

bool SingleInstanceGuard::startListening()
{
    if (s_key.isEmpty())
        return false;
    const QString name = serverName(s_key);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        qWarning() << "Cannot serve" << name << "for later starts:" << server->errorString();
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            serve(socket);
    });
    return true;
}
