#pragma once

#include "sim/ControlLineReader.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;

/// Where the simulator takes its control lines from: standard input (answers on standard
/// output) and, optionally, a local socket (answers on the same connection). Every line gets
/// exactly one answer line from the handler.
class ControlChannel : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<QString(const QString& line)>;

    explicit ControlChannel(Handler handler, QObject* parent = nullptr);
    ~ControlChannel() override;

    /// Starts reading lines from standard input. End of input stops reading, nothing more.
    void readStandardInput();

    /// Also accepts connections at `path` (a stale socket file there is replaced). False,
    /// with `error` set, when it cannot listen.
    bool listen(const QString& path, QString* error);

    /// Writes one line on standard output at once (answers and events such as "ready").
    static void printLine(const QString& line);

    /// Pushes pending answers out on every socket, so a "quit" answer is not lost.
    void flush();

private:
    void onStandardInput();
    void onNewConnection();
    void onSocketReadable(QLocalSocket* socket);

    Handler m_handler;
    QSocketNotifier* m_stdinNotifier = nullptr;
    ControlLineReader m_stdinLines;
    QHash<QLocalSocket*, ControlLineReader> m_socketLines;
    QLocalServer* m_server = nullptr;
};
