#pragma once

#include <QObject>

class QSocketNotifier;

/// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received() on the Qt thread, so the
/// simulator closes its JACK client properly (leaving no client semaphores behind) when a
/// test, the demo or a terminal ends it. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    static void onSignal(int signalNumber);
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
