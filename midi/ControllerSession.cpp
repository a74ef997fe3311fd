#include "midi/ControllerSession.h"

#include "midi/ControllerName.h"
#include "midi/ControllerPortRule.h"
#include "midi/SysExMessages.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace {

using SysExMessages::commandOf;

// A JACK server under load may stop every process cycle for seconds (a client that closes
// and misses its cycle holds up a synchronous server for ten client time-outs): a request
// written then, or its answer, comes only afterwards. A read is asked once more after this.
constexpr int RetryPauseMs = 300;
// How often a controller that is not listed yet is looked for again.
constexpr int ListingPauseMs = 100;

QList<QPair<int, QString>> controllerPorts(const QMap<int, MidiBackend::Port>& ports)
{
    const ControllerPortRule rule;
    QList<QPair<int, QString>> found;
    for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
        if (rule.isController(it.value()))
            found.append({it.key(), it.value().name});
    }
    return found;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString ControllerSession::controllerName()
{
    return ControllerName::text();
}

QString ControllerSession::Identity::versionText() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QList<ControllerSession::Ports> ControllerSession::findControllers(MidiBackend& backend, int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QList<Ports> controllers = findControllers(backend);
        if (!controllers.isEmpty() || waited.elapsed() >= waitMs)
            return controllers;
        QThread::msleep(ListingPauseMs);
    }
}

QList<ControllerSession::Ports> ControllerSession::findControllers(MidiBackend& backend)
{
    const auto inputs = controllerPorts(backend.inputPorts());
    const auto outputs = controllerPorts(backend.outputPorts());
    QList<Ports> controllers;
    for (int i = 0; i < qMin(inputs.size(), outputs.size()); ++i)
        controllers.append(
            {inputs.at(i).first, inputs.at(i).second, outputs.at(i).first, outputs.at(i).second});
    return controllers;
}

ControllerSession::ControllerSession(MidiBackend& backend) : m_midiIn(backend), m_midiOut(backend)
{
}

ControllerSession::~ControllerSession()
{
    close();
}

qint64 ControllerSession::now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ControllerSession::open(const Ports& ports, QString* error)
{
    // The arrival time is the driver's, not the time the event loop got to the message: an
    // answer that came in before a request was written may be handled only after it.
    const MidiInPort::TimedReceiver receiver = [this](const QByteArray& message,
                                                      qint64 arrivedAtNs) {
        receive(message, arrivedAtNs);
    };
    if (!m_midiIn.open(ports.inputIndex, receiver, controllerName())) {
        setError(error, QStringLiteral("cannot open the MIDI input \"%1\"").arg(ports.inputName));
        return false;
    }
    if (!m_midiOut.open(ports.outputIndex, controllerName())) {
        m_midiIn.close();
        setError(error, QStringLiteral("cannot open the MIDI output \"%1\"").arg(ports.outputName));
        return false;
    }
    return true;
}

void ControllerSession::close()
{
    m_midiIn.close();
    m_midiOut.close();
}

bool ControllerSession::writeConfiguration(const QByteArray& image, QString* error)
{
    const QByteArray message = SysExMessages::configurationWrite(image);
    // A status byte would end the message early: the controller would drop the write, and
    // the command would still report success.
    const int statusOffset = SysExMessages::firstStatusByteInBody(message);
    if (statusOffset >= 0) {
        setError(error, QStringLiteral("the configuration holds the status byte %1 at offset "
                                       "%2; it was not written")
                            .arg(quint8(message.at(statusOffset)), 2, 16, QLatin1Char('0'))
                            .arg(statusOffset));
        return false;
    }
    if (!m_midiOut.sendLong(message.constData(), message.size())) {
        setError(error, QStringLiteral("the configuration could not be written to the MIDI "
                                       "output"));
        return false;
    }
    return true;
}

bool ControllerSession::readConfiguration(int timeoutMs, QByteArray* image, QString* error)
{
    const Asked asked =
        askTwice(SysExMessages::ConfigurationRequest, Awaited::Configuration, timeoutMs, error);
    if (asked == Asked::NotWritten)
        return false;
    if (asked == Asked::NoAnswer) {
        setError(error, QStringLiteral("the controller did not send its configuration within "
                                       "%1 ms")
                            .arg(timeoutMs));
        return false;
    }
    // A damaged reply is no image to save, nor a read-back to compare with a write.
    const SysExMessages::ConfigurationReply reply =
        SysExMessages::parseConfigurationReply(m_answer);
    if (!reply.isValid()) {
        setError(error,
                 QStringLiteral("the controller's configuration reply %1").arg(reply.refusal));
        return false;
    }
    if (image)
        *image = reply.image;
    return true;
}

bool ControllerSession::readIdentity(int timeoutMs, Identity* identity, QString* error)
{
    // Ends with the serial number, or at the deadline with the version alone.
    if (askTwice(SysExMessages::VersionRequest, Awaited::Version, timeoutMs, error) ==
        Asked::NotWritten)
        return false;
    if (m_answer.isEmpty()) {
        setError(error, QStringLiteral("the controller did not send its firmware version "
                                       "within %1 ms")
                            .arg(timeoutMs));
        return false;
    }
    Identity found;
    // Numbers missing from a short reply count as 0.
    const SysExMessages::Version version = SysExMessages::parseVersionReply(m_answer);
    found.major = version.major;
    found.minor = version.minor;
    found.patch = version.patch;
    found.serial = SysExMessages::parseSerialNumber(m_serialAnswer).value_or(QString());
    if (identity)
        *identity = found;
    return true;
}

bool ControllerSession::requestUpdateMode(QString* error)
{
    return writeRequest(SysExMessages::UpdateModeRequest, error);
}

bool ControllerSession::writeRequest(char command, QString* error)
{
    const QByteArray request = SysExMessages::request(SysExMessages::Command(command));
    // Taken before the write: an answer may come back before sendLong returns.
    m_requestWrittenAt = now();
    if (!m_midiOut.sendLong(request.constData(), request.size())) {
        setError(error, QStringLiteral("the request could not be written to the MIDI output"));
        return false;
    }
    return true;
}

ControllerSession::Asked ControllerSession::askTwice(char command, Awaited awaited, int timeoutMs,
                                                     QString* error)
{
    m_answer.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            qInfo().noquote()
                << QStringLiteral("no answer within %1 ms; asking once more").arg(timeoutMs);
            pause(RetryPauseMs);
        }
        const qint64 deadline = now() + qint64(timeoutMs) * 1000000;
        if (!writeRequest(command, error))
            return Asked::NotWritten;
        if (waitFor(awaited, deadline))
            return Asked::Answered;
        // The version came, the serial number after it did not: no second request.
        if (!m_answer.isEmpty())
            return Asked::NoAnswer;
    }
    return Asked::NoAnswer;
}

void ControllerSession::pause(int ms)
{
    // Answers that come meanwhile are heard (and, being unasked for, ignored).
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ControllerSession::waitFor(Awaited awaited, qint64 deadline)
{
    m_answer.clear();
    m_serialAnswer.clear();
    const qint64 remainingMs = (deadline - now()) / 1000000;
    if (remainingMs <= 0)
        return false;
    m_awaited = awaited;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(remainingMs));
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
    const bool answered = m_awaited == Awaited::Nothing;
    m_awaited = Awaited::Nothing;
    return answered;
}

void ControllerSession::receive(const QByteArray& message, qint64 receivedAt)
{
    if (!isAnswer(message, receivedAt)) {
        logIgnored(message);
        return;
    }
    // The serial number follows the version at once, often in the same wake-up: it is
    // awaited from the moment the version is in.
    if (m_awaited == Awaited::Version) {
        m_answer = message;
        m_awaited = Awaited::SerialAfterVersion;
        return;
    }
    if (m_awaited == Awaited::SerialAfterVersion)
        m_serialAnswer = message;
    else
        m_answer = message;
    m_awaited = Awaited::Nothing;
    if (m_waiting)
        m_waiting->quit();
}

bool ControllerSession::isAnswer(const QByteArray& message, qint64 receivedAt) const
{
    if (receivedAt < m_requestWrittenAt)
        return false;
    switch (m_awaited) {
    case Awaited::Configuration:
        return commandOf(message) == SysExMessages::ConfigurationRequest;
    case Awaited::Version:
        return commandOf(message) == SysExMessages::VersionRequest;
    case Awaited::SerialAfterVersion:
        return commandOf(message) == SysExMessages::SerialNumberReply;
    case Awaited::Nothing:
        break;
    }
    return false;
}

void ControllerSession::logIgnored(const QByteArray& message) const
{
    const char command = commandOf(message);
    if (command == SysExMessages::ConfigurationRequest)
        qInfo() << "ignored a configuration reply this program did not ask for (an answer to "
                   "another program, or one that came too late)";
    else
        qInfo().noquote() << QStringLiteral("ignored a message of %1 bytes with command %2")
                                 .arg(message.size())
                                 .arg(int(quint8(command)), 2, 16, QLatin1Char('0'));
}
