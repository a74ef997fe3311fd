#pragma once

#include "midi/DetectionSettings.h"
#include "midi/MidiBackend.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <memory>

class QThread;

/// Notices devices arriving and leaving: it compares the MIDI system's ports every 500 ms, by
/// name and by identity, and reports each device (MIDI client) whose ports appeared or vanished
/// with s_devTypeAndState. A port whose identity changed under the same name went and came back
/// between two looks (a quick replug): its device is reported as removed, then as arrived. The
/// MIDI systems give no hot-plug notice that works on ALSA and JACK alike.
///
/// The ports are listed on a thread of the watch's own (when the backend offers a lister for
/// one): on JACK a listing asks the server, and a server held up by a stopped client would
/// hold up the GUI thread with it. One listing runs at a time; a look due while one still
/// runs waits for it. The comparison and the signals stay on the thread that owns the watch.
/// A backend without such a lister (one in memory) is listed on the spot.
class DetectionDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 500;

    /// Starts watching at once; the ports present now (at the first listing) count as known,
    /// not as arrivals.
    DetectionDevice(MidiBackend& backend, const DetectionSettings& settings,
                    QObject* parent = nullptr);
    /// Waits a moment for a listing under way; one that does not end is left to itself.
    ~DetectionDevice() override;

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
    /// Compares the ports with the last known ones and reports the differences: at once for
    /// a backend listed on the spot, else once the listing thread has the ports.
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
    void startListing();
    void listingDone(quint64 generation, const KnownPorts& now);
    void takeListing(const KnownPorts& now);
    QString deviceTypeForPort(const QString& portName) const;
    void report(const QStringList& clients, const QHash<QString, QString>& portOfClient,
                bool isArrival);
    bool probeSerialPorts();

    MidiBackend& m_backend;
    DetectionSettings m_settings;
    QList<QPair<QString, QString>> m_deviceIdentities;
    KnownPorts m_knownPorts;
    QTimer m_pollTimer;
    // Null when the backend is listed on the spot.
    std::unique_ptr<MidiBackend::PortLister> m_lister;
    struct ListingMailbox;
    std::shared_ptr<ListingMailbox> m_mailbox;
    QThread* m_listingThread = nullptr;
    QObject* m_listingContext = nullptr;
    bool m_listing = false;
    bool m_lookAgain = false;
    bool m_haveKnownPorts = false;
    // Raised when the watch stops, so a listing begun before does not report after.
    quint64 m_generation = 0;
};
