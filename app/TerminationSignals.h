#pragma once

#include <QObject>

class QSocketNotifier;

/// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received() on the Qt thread, so that a
/// program ended from a terminal, a test or a session manager still runs its orderly exit:
/// the simulator closes its JACK client (leaving no client semaphores behind), the editor
/// closes its MIDI ports and stops what --demo started. One instance per process.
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
