#pragma once

#include "midi/DetectionSettings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

class MidiBackend;

/// Notices devices arriving and leaving: it compares the MIDI system's ports every 500 ms on the
/// GUI thread, by name and by identity, and reports each device (MIDI client) whose ports
/// appeared or vanished with s_devTypeAndState. A port whose identity changed under the same
/// name went and came back between two looks (a quick replug): its device is reported as
/// removed, then as arrived. The MIDI systems give no hot-plug notice that works on ALSA and
/// JACK alike; listing the ports is cheap.
class DetectionDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;

    /// Starts watching at once; the ports present now count as known, not as arrivals.
    DetectionDevice(MidiBackend& backend, const DetectionSettings& settings,
                    QObject* parent = nullptr);

    /// Reports a controller that is already attached, as an arrival: by its MIDI ports, else
    /// by a serial port with the update-mode identity.
    void probeAttachedDevice();

    /// The device type of the first controller identity ("VID_XXXX&PID_XXXX") that occurs in
    /// `path`, ignoring case; empty when none does.
    QString deviceTypeForPath(const QString& path) const;

    /// Stops the watch; no signal follows.
    void stopWatching();
    /// Takes the watch up again after stopWatching(), from the ports known at the last look.
    void startWatching();

signals:
    /// `devType` is the controller's name when the device is the controller (its client name
    /// is exactly that name), else empty: every other MIDI client is reported too.
    void s_devTypeAndState(QString devType, bool isDevArrival);

public slots:
    /// Compares the ports with the last known ones and reports the differences.
    void checkPorts();

private:
    // Port name to port identity.
    using PortIdentities = QHash<QString, QString>;
    struct KnownPorts
    {
        PortIdentities inputs;
        PortIdentities outputs;
    };
    KnownPorts currentPorts() const;
    QString deviceTypeForPort(const QString& portName) const;
    void report(const QStringList& clients, const QHash<QString, QString>& portOfClient,
                bool isArrival);
    bool probeSerialPorts();

    MidiBackend& m_backend;
    DetectionSettings m_settings;
    QList<QPair<QString, QString>> m_deviceIdentities;
    KnownPorts m_knownPorts;
    QTimer m_pollTimer;
};
