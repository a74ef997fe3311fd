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

void DeviceExchange::getData()
{
    openMidiPorts(true);
    requestConfiguration();
}

void DeviceExchange::requestConfiguration()
{
    const bool written = sendRequest(SysExMessages::ConfigurationRequest, &m_configurationRequests);
    emit showHint(false, written);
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

bool DeviceExchange::isReadBack(qint64 arrivedAtNs)
{
    const qint64 readBack = m_verifyRequests.oldestWaiting(arrivedAtNs);
    const qint64 read = m_configurationRequests.oldestWaiting(arrivedAtNs);
    return readBack >= 0 && (read < 0 || read > arrivedAtNs || readBack < read);
}

void DeviceExchange::takeConfiguration(const QByteArray& message, qint64 arrivedAtNs)
{
    // The read-back of a write is compared, never loaded: the image stays as the user left it.
    // The controller answers in the order it was asked, so a reply belongs to whichever of the
    // two kinds of request was written first.
    if (isReadBack(arrivedAtNs) && m_verifyRequests.takeAnswer(arrivedAtNs)) {
        if (m_supersededReadBacks > 0) {
            --m_supersededReadBacks;
            qCInfo(defaultLog) << "read-back of a superseded configuration write ignored";
            return;
        }
        QByteArray reply = message.left(SysExMessages::kImageSize);
        reply.append(QByteArray(SysExMessages::kImageSize - reply.size(), '\0'));
        m_verifier.takeReadBack(reply);
        return;
    }
    if (!m_configurationRequests.takeAnswer(arrivedAtNs)) {
        qCInfo(defaultLog) << "configuration reply ignored: not asked for by this editor";
        return;
    }
    // A reply cut short on its way would replace the settings it lacks with zeros.
    if (message.size() < SysExMessages::kImageSize) {
        qCWarning(defaultLog) << "incomplete configuration reply ignored:" << message.size()
                              << "bytes";
        return;
    }
    // A reply longer than the image is cut to what the image holds.
    m_data->loadDeviceData(message.constData(), SysExMessages::kImageSize);
    emit configurationLoaded();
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
    m_versionRequests.clear();
    m_verifyRequests.clear();
    m_supersededReadBacks = 0;
    if (m_verifier.isWaiting()) {
        m_verifier.cancel();
        qCWarning(defaultLog) << "configuration write not verified: the controller left";
        emit showHint(true, false);
    }
    m_midiIn.close();
    m_midiOut.close();
    emit devStateChanged(false);
}
