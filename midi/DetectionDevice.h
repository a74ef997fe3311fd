#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

class MidiBackend;

/// Notices devices arriving and leaving: it compares the MIDI system's port names every 500 ms
/// on the GUI thread and reports each device (MIDI client) whose ports appeared or vanished
/// with s_devTypeAndState. The MIDI systems give no hot-plug notice that works on ALSA and JACK
/// alike; listing the names is cheap.
class DetectionDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;

    /// Starts watching at once; the ports present now count as known, not as arrivals.
    explicit DetectionDevice(MidiBackend& backend, QObject* parent = nullptr);

    /// Reports a controller that is already attached, as an arrival: by its MIDI ports, else
    /// by a serial port with the update-mode identity.
    void probeAttachedDevice();

    /// The device type of the first controller identity ("VID_XXXX&PID_XXXX") that occurs in
    /// `path`, ignoring case; empty when none does.
    QString deviceTypeForPath(const QString& path) const;

    /// Stops the watch; no signal follows.
    void stopWatching();

signals:
    void s_devTypeAndState(QString devType, bool isDevArrival);

public slots:
    /// Compares the port names with the last known ones and reports the differences.
    void checkPorts();

private:
    struct PortNames
    {
        QSet<QString> inputs;
        QSet<QString> outputs;
    };
    PortNames currentPorts() const;
    QString deviceTypeForPort(const QString& portName) const;
    void report(const QStringList& clients, const QHash<QString, QString>& portOfClient,
                bool isArrival);
    bool probeSerialPorts();

    MidiBackend& m_backend;
    QList<QPair<QString, QString>> m_deviceIdentities;
    PortNames m_knownPorts;
    QTimer m_pollTimer;
};
