#include "midi/DetectionDevice.h"

#include "midi/DeviceExchange.h"
#include "midi/MidiBackend.h"
#include "midi/MidiDeviceList.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSerialPortInfo>
#include <QThread>

namespace {

// The event codes of an arrival and of a removal, as the log has always named them.
const char* const kArrivalCode = "8000";
const char* const kRemovalCode = "8004";

QHash<QString, QString> identitiesOf(const QMap<int, MidiBackend::Port>& ports)
{
    QHash<QString, QString> identities;
    for (const MidiBackend::Port& port : ports)
        identities.insert(port.name, port.identity);
    return identities;
}

// The clients of `after`'s ports that `before` lacks under the same name and identity, each
// with one such port.
void collectChanged(const QHash<QString, QString>& before, const QHash<QString, QString>& after,
                    QStringList* clients, QHash<QString, QString>* portOfClient)
{
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QString& port = it.key();
        auto known = before.constFind(port);
        if (known != before.cend() && known.value() == it.value())
            continue;
        const QString client = MidiBackend::clientNameOf(port);
        if (!portOfClient->contains(client)) {
            portOfClient->insert(client, port);
            clients->append(client);
        }
    }
}

// How long a closing watch waits for a listing under way.
const unsigned long kListingShutdownWaitMs = 1000;

} // namespace

// Where the listing thread hands its result. A watch that goes while a listing hangs in the
// MIDI system leaves that thread behind; the result it may bring later then finds no watch.
struct DetectionDevice::ListingMailbox
{
    QMutex mutex;
    DetectionDevice* watch = nullptr;
};

DetectionDevice::DetectionDevice(MidiBackend& backend, const DetectionSettings& settings,
                                 QObject* parent)
    : QObject(parent), m_backend(backend), m_settings(settings)
{
    const QString deviceType = DeviceExchange::controllerName();
    for (const QString& identity : m_settings.controllerIds)
        m_deviceIdentities.append({identity, deviceType});

    m_lister = backend.newPortLister();
    if (m_lister) {
        m_mailbox = std::make_shared<ListingMailbox>();
        m_mailbox->watch = this;
        m_listingThread = new QThread;
        m_listingThread->setObjectName(QStringLiteral("MIDI port watch"));
        m_listingContext = new QObject;
        m_listingContext->moveToThread(m_listingThread);
        m_listingThread->start();
        startListing();
    } else {
        takeListing(currentPorts());
    }
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &DetectionDevice::checkPorts);
    m_pollTimer.start();
}

DetectionDevice::~DetectionDevice()
{
    if (!m_listingThread)
        return;
    {
        QMutexLocker lock(&m_mailbox->mutex);
        m_mailbox->watch = nullptr;
    }
    m_listingThread->quit();
    if (!m_listingThread->wait(kListingShutdownWaitMs)) {
        // Still inside the MIDI system: the thread, its lister and its context stay, so that
        // it finds what it uses when it comes back.
        qWarning() << "the MIDI port watch is still held up by the MIDI system; left behind";
        (void)m_lister.release();
        return;
    }
    delete m_listingContext;
    delete m_listingThread;
}

void DetectionDevice::stopWatching()
{
    m_pollTimer.stop();
    ++m_generation;
    m_lookAgain = false;
}

void DetectionDevice::startWatching()
{
    m_pollTimer.start();
}

QString DetectionDevice::deviceTypeForPath(const QString& path) const
{
    for (const auto& identity : m_deviceIdentities) {
        if (path.contains(identity.first, Qt::CaseInsensitive))
            return identity.second;
    }
    return QString();
}

QString DetectionDevice::deviceTypeForPort(const QString& portName) const
{
    // Only the client name tells the controller: a port's own name is free text that any
    // program may choose.
    if (MidiBackend::clientNameOf(portName) == DeviceExchange::controllerName())
        return DeviceExchange::controllerName();
    return QString();
}

DetectionDevice::KnownPorts DetectionDevice::currentPorts() const
{
    return {identitiesOf(m_backend.inputPorts()), identitiesOf(m_backend.outputPorts())};
}

void DetectionDevice::checkPorts()
{
    if (!m_lister) {
        takeListing(currentPorts());
        return;
    }
    if (m_listing) {
        m_lookAgain = true;
        return;
    }
    startListing();
}

void DetectionDevice::startListing()
{
    m_listing = true;
    MidiBackend::PortLister* lister = m_lister.get();
    const std::shared_ptr<ListingMailbox> mailbox = m_mailbox;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        m_listingContext,
        [lister, mailbox, generation] {
            const KnownPorts now{identitiesOf(lister->inputPorts()),
                                 identitiesOf(lister->outputPorts())};
            QMutexLocker lock(&mailbox->mutex);
            if (!mailbox->watch)
                return;
            DetectionDevice* watch = mailbox->watch;
            QMetaObject::invokeMethod(
                watch, [watch, generation, now] { watch->listingDone(generation, now); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DetectionDevice::listingDone(quint64 generation, const KnownPorts& now)
{
    m_listing = false;
    // A listing begun before the watch stopped is no look of the watch, unless it is the
    // first one, which only tells what is there.
    if (generation == m_generation || !m_haveKnownPorts)
        takeListing(now);
    if (m_lookAgain) {
        m_lookAgain = false;
        startListing();
    }
}

void DetectionDevice::takeListing(const KnownPorts& now)
{
    if (!m_haveKnownPorts) {
        m_knownPorts = now;
        m_haveKnownPorts = true;
        return;
    }
    QStringList removed;
    QHash<QString, QString> removedPort;
    collectChanged(now.inputs, m_knownPorts.inputs, &removed, &removedPort);
    collectChanged(now.outputs, m_knownPorts.outputs, &removed, &removedPort);
    QStringList arrived;
    QHash<QString, QString> arrivedPort;
    collectChanged(m_knownPorts.inputs, now.inputs, &arrived, &arrivedPort);
    collectChanged(m_knownPorts.outputs, now.outputs, &arrived, &arrivedPort);
    m_knownPorts = now;

    report(removed, removedPort, false);
    report(arrived, arrivedPort, true);
}

void DetectionDevice::report(const QStringList& clients,
                             const QHash<QString, QString>& portOfClient, bool isArrival)
{
    QStringList ordered = clients;
    ordered.sort();
    for (const QString& client : qAsConst(ordered)) {
        const QString port = portOfClient.value(client);
        qDebug() << "message Param:" << (isArrival ? kArrivalCode : kRemovalCode) << port;
        emit s_devTypeAndState(deviceTypeForPort(port), isArrival);
    }
}

void DetectionDevice::probeAttachedDevice()
{
    const QString controller = DeviceExchange::controllerName();
    for (const QString& name : listMidiInDevices(m_backend)) {
        if (name == controller) {
            emit s_devTypeAndState(controller, true);
            return;
        }
    }
    if (probeSerialPorts())
        emit s_devTypeAndState(controller, true);
}

bool DetectionDevice::probeSerialPorts()
{
    const bool identityKnown = m_settings.updateModeIdKnown;
    const quint16 vendorId = m_settings.updateModeVendorId;
    const quint16 productId = m_settings.updateModeProductId;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
        qDebug() << "vid:" << port.vendorIdentifier() << "pid" << port.productIdentifier();
        if (identityKnown && port.hasVendorIdentifier() && port.hasProductIdentifier() &&
            port.vendorIdentifier() == vendorId && port.productIdentifier() == productId)
            return true;
    }
    return false;
}
