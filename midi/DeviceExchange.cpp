#include "midi/DeviceExchange.h"

#include "midi/ControllerName.h"
#include "midi/DeviceWarning.h"
#include "midi/MidiDeviceList.h"
#include "model/DataManagement.h"

#include <QDebug>
#include <QLoggingCategory>

namespace {

const int kSerialLogBytes = 10;

// Qt's default category, which plain qDebug() writes to, asked before each line is formatted:
// where the logging rules turn a kind of line off (a benchmark, a fuzz run), no line of that
// kind is formatted for nothing. Replies can come in many times a second.
const QLoggingCategory& defaultLog()
{
    return *QLoggingCategory::defaultCategory();
}

int lowestIndexOf(const QMap<int, QString>& devices, const QString& name)
{
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

} // namespace

QString DeviceExchange::controllerName()
{
    return ControllerName::text();
}

DeviceExchange::DeviceExchange(MidiBackend& backend, DataManagement* data,
                               std::unique_ptr<DeviceWarning> warning, QObject* parent)
    : QObject(parent), m_backend(backend), m_data(data), m_warning(std::move(warning)),
      m_midiIn(backend), m_midiOut(backend)
{
    m_receiver = [this](const QByteArray& message, qint64 arrivedAtNs) {
        parseMidiData(message, arrivedAtNs);
    };
    connectVerifier();
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, [this] {
        reportExpiredReads(PendingRequests::now());
        watchReads();
    });
}

void DeviceExchange::connectVerifier()
{
    connect(&m_verifier, &WriteVerifier::verified, this, [this] {
        emit showHint(true, true);
        emit configurationWritten();
    });
    connect(&m_verifier, &WriteVerifier::mismatch, this, [this](const QStringList& lines) {
        emit showHint(true, false);
        emit writeMismatch(lines);
    });
    connect(&m_verifier, &WriteVerifier::noAnswer, this, [this] {
        m_verifyRequests.clear();
        m_supersededReadBacks = 0;
        emit showHint(true, false);
    });
    connect(&m_verifier, &WriteVerifier::readAgain, this, &DeviceExchange::readBackAgain);
}

DeviceExchange::~DeviceExchange()
{
    m_midiIn.close();
    m_midiOut.close();
}

void DeviceExchange::setReceiver(MidiInPort::TimedReceiver receiver)
{
    m_receiver = std::move(receiver);
}

void DeviceExchange::openMidiPorts(bool open)
{
    if (!m_isConnected)
        return;
    // Every request opens the ports first; most find them open.
    if (open && m_midiIn.isOpen() && m_midiOut.isOpen())
        return;
    if (!open) {
        m_midiIn.close();
        m_midiOut.close();
        return;
    }
    if (!m_midiIn.open(m_inDevIndex, m_receiver, controllerName())) {
        m_midiIn.close();
        m_warning->showDeviceOccupied();
        return;
    }
    if (!m_midiOut.open(m_outDevIndex, controllerName())) {
        // The input stays open; the next exchange tries the output again.
        m_midiOut.close();
        m_warning->showDeviceOccupied();
    }
}

bool DeviceExchange::send(const QByteArray& message)
{
    return m_midiOut.sendLong(message.constData(), message.size());
}

bool DeviceExchange::sendRequest(SysExMessages::Command command, PendingRequests* pending)
{
    // Taken before the write: the answer may come back before the write returns.
    const qint64 writtenAt = PendingRequests::now();
    if (!send(SysExMessages::request(command)))
        return false;
    pending->add(writtenAt);
    return true;
}

void DeviceExchange::sendData()
{
    openMidiPorts(true);
    const QByteArray write = SysExMessages::configurationWrite(m_data->imageData());
    // The controller drops a write that a status byte cuts short, and the hint would still
    // report success.
    const int statusOffset = SysExMessages::firstStatusByteInBody(write);
    if (statusOffset >= 0) {
        qCWarning(defaultLog).noquote()
            << QStringLiteral("configuration write not sent: status byte %1 at offset %2")
                   .arg(quint8(write.at(statusOffset)), 2, 16, QLatin1Char('0'))
                   .arg(statusOffset);
        emit showHint(true, false);
        return;
    }
    const bool written = send(write);
    if (written && m_verifyWrites) {
        verifyWrite();
        return;
    }
    emit showHint(true, written);
    if (written)
        emit configurationWritten();
}

void DeviceExchange::verifyWrite()
{
    // A write sent while the previous one still waits for its read-back supersedes it: that
    // read-back shows the older image and is not compared with the new one.
    m_supersededReadBacks = m_verifier.isWaiting() ? m_verifyRequests.count() : 0;
    m_verifier.expect(m_data->imageData());
    if (!sendRequest(SysExMessages::ConfigurationRequest, &m_verifyRequests)) {
        m_verifier.cancel();
        qCWarning(defaultLog)
            << "configuration write not verified: the read-back request was not written";
        emit showHint(true, false);
    }
}

void DeviceExchange::readBackAgain()
{
    if (!sendRequest(SysExMessages::ConfigurationRequest, &m_verifyRequests)) {
        m_verifier.cancel();
        qCWarning(defaultLog)
            << "configuration write not verified: the second read-back request was not written";
        emit showHint(true, false);
    }
}

void DeviceExchange::getData()
{
    openMidiPorts(true);
    requestConfiguration();
}

void DeviceExchange::requestConfiguration()
{
    // The hint waits for the reply: a written request says nothing about the controller.
    if (!sendRequest(SysExMessages::ConfigurationRequest, &m_configurationRequests)) {
        emit showHint(false, false);
        return;
    }
    ++m_readHintsOwed;
    watchReads();
}

void DeviceExchange::probeConfiguration()
{
    openMidiPorts(true);
    sendRequest(SysExMessages::ConfigurationRequest, &m_probeRequests);
}

// Wakes up when the oldest read still waiting expires.
void DeviceExchange::watchReads()
{
    const qint64 now = PendingRequests::now();
    const qint64 oldest = m_configurationRequests.oldestWaiting(now);
    if (oldest < 0) {
        m_readTimer.stop();
        return;
    }
    const qint64 leftMs = (oldest + m_configurationRequests.expiryNs() - now) / 1000000;
    m_readTimer.start(int(qMax<qint64>(leftMs, 0)) + 1);
}

void DeviceExchange::reportExpiredReads(qint64 atNs)
{
    m_configurationRequests.oldestWaiting(atNs);
    const int waiting = m_configurationRequests.count();
    if (m_readHintsOwed <= waiting)
        return;
    m_readHintsOwed = waiting;
    qCWarning(defaultLog) << "no valid configuration reply within"
                          << m_configurationRequests.expiryNs() / 1000000 << "ms";
    emit showHint(false, false);
}

void DeviceExchange::setReplyWaitMs(int ms)
{
    const qint64 expiryNs = qint64(qMax(ms, 1)) * 1000 * 1000;
    for (PendingRequests* requests :
         {&m_configurationRequests, &m_probeRequests, &m_versionRequests, &m_verifyRequests})
        requests->setExpiryNs(expiryNs);
}

void DeviceExchange::getVerData()
{
    openMidiPorts(true);
    sendRequest(SysExMessages::VersionRequest, &m_versionRequests);
}

bool DeviceExchange::requestUpdateMode()
{
    openMidiPorts(true);
    return send(SysExMessages::request(SysExMessages::UpdateModeRequest));
}

void DeviceExchange::parseMidiData(const QByteArray& message, qint64 arrivedAtNs)
{
    qCDebug(defaultLog) << "parseMidiData====";
    if (message.size() < 2)
        return;
    switch (SysExMessages::commandOf(message)) {
    case SysExMessages::SerialNumberReply:
        takeSerialNumber(message);
        break;
    case SysExMessages::ConfigurationRequest:
        takeConfiguration(message, arrivedAtNs);
        break;
    case SysExMessages::VersionRequest:
        takeVersion(message, arrivedAtNs);
        break;
    default:
        break;
    }
}

// The controller answers in the order it was asked, so a reply belongs to whichever kind of
// configuration request still waiting was written first.
PendingRequests* DeviceExchange::requestsAnsweredBy(qint64 arrivedAtNs)
{
    PendingRequests* owner = nullptr;
    qint64 ownerWrittenAt = 0;
    for (PendingRequests* kind : {&m_configurationRequests, &m_verifyRequests, &m_probeRequests}) {
        const qint64 writtenAt = kind->oldestWaiting(arrivedAtNs);
        if (writtenAt < 0 || writtenAt > arrivedAtNs)
            continue;
        if (!owner || writtenAt < ownerWrittenAt) {
            owner = kind;
            ownerWrittenAt = writtenAt;
        }
    }
    return owner;
}

void DeviceExchange::takeConfiguration(const QByteArray& message, qint64 arrivedAtNs)
{
    reportExpiredReads(arrivedAtNs);
    PendingRequests* asked = requestsAnsweredBy(arrivedAtNs);
    if (!asked || !asked->takeAnswer(arrivedAtNs)) {
        qCInfo(defaultLog) << "configuration reply ignored: not asked for by this editor";
        return;
    }
    // Help › About asks only for what comes with the reply: the image stays as the user
    // left it.
    if (asked == &m_probeRequests) {
        qCDebug(defaultLog) << "configuration reply to an About request: heard, not loaded";
        return;
    }
    const SysExMessages::ConfigurationReply reply = SysExMessages::parseConfigurationReply(message);
    if (asked == &m_verifyRequests)
        takeReadBack(reply);
    else
        takeRead(reply);
}

// The read-back of a write is compared, never loaded: the image stays as the user left it.
void DeviceExchange::takeReadBack(const SysExMessages::ConfigurationReply& reply)
{
    if (m_supersededReadBacks > 0) {
        --m_supersededReadBacks;
        qCInfo(defaultLog) << "read-back of a superseded configuration write ignored";
        return;
    }
    if (!reply.isValid()) {
        m_verifier.refuseReadBack(reply.refusal);
        return;
    }
    m_verifier.takeReadBack(reply.image);
}

void DeviceExchange::takeRead(const SysExMessages::ConfigurationReply& reply)
{
    if (m_readHintsOwed > 0)
        --m_readHintsOwed;
    watchReads();
    // A damaged reply would replace settings with whatever it holds in their place.
    if (!reply.isValid()) {
        qCWarning(defaultLog).noquote() << "configuration reply refused: it" << reply.refusal;
        emit showHint(false, false);
        return;
    }
    m_data->loadDeviceData(reply.image.constData(), SysExMessages::kImageSize);
    emit configurationLoaded();
    emit showHint(false, true);
}

void DeviceExchange::takeSerialNumber(const QByteArray& message)
{
    // A message that ends before the serial number carries none.
    const std::optional<QString> serial = SysExMessages::parseSerialNumber(message);
    if (!serial)
        return;
    qCDebug(defaultLog) << "===" << serial->left(kSerialLogBytes);
    emit s_snNum(*serial);
}

void DeviceExchange::takeVersion(const QByteArray& message, qint64 arrivedAtNs)
{
    if (!m_versionRequests.takeAnswer(arrivedAtNs)) {
        qCInfo(defaultLog) << "version reply ignored: not asked for by this editor";
        return;
    }
    // Numbers missing from a short reply count as 0.
    const SysExMessages::Version version = SysExMessages::parseVersionReply(message);
    const char numbers[] = {char(version.major), char(version.minor), char(version.patch)};
    m_data->setVerInfo(numbers, sizeof numbers);
    emit versionTaken();
}

void DeviceExchange::onDevArrivalOrRemove(const QString& devType, bool isArrival)
{
    qCDebug(defaultLog) << "++++++++++++++++++++++++  devtype =" << devType << isArrival;
    // Every MIDI program shows up as a device here: only the controller's own coming and
    // going may close its ports or read its configuration over unsaved edits.
    if (devType != controllerName())
        return;
    const QMap<int, QString> inputs = listMidiInDevices(m_backend);
    for (const QString& name : inputs) {
        if (name != controllerName())
            continue;
        if (isArrival)
            connectController();
        else
            disconnectController();
    }
    if (!isArrival)
        disconnectController();
}

void DeviceExchange::connectController()
{
    m_isConnected = true;
    const int in = lowestIndexOf(listMidiInDevices(m_backend), controllerName());
    if (in >= 0)
        m_inDevIndex = in;
    const int out = lowestIndexOf(listMidiOutDevices(m_backend), controllerName());
    if (out >= 0)
        m_outDevIndex = out;
    qCDebug(defaultLog) << "m_inDevIndex:" << m_inDevIndex << "m_outDevIndex:" << m_outDevIndex;
    openMidiPorts(true);
    requestConfiguration();
    emit devStateChanged(true);
}

void DeviceExchange::disconnectController()
{
    m_isConnected = false;
    // Whatever was asked of the controller that left is answered by none that comes.
    m_configurationRequests.clear();
    m_probeRequests.clear();
    m_versionRequests.clear();
    m_verifyRequests.clear();
    m_supersededReadBacks = 0;
    m_readTimer.stop();
    if (m_readHintsOwed > 0) {
        m_readHintsOwed = 0;
        qCWarning(defaultLog) << "configuration not read: the controller left";
        emit showHint(false, false);
    }
    if (m_verifier.isWaiting()) {
        m_verifier.cancel();
        qCWarning(defaultLog) << "configuration write not verified: the controller left";
        emit showHint(true, false);
    }
    m_midiIn.close();
    m_midiOut.close();
    emit devStateChanged(false);
}
