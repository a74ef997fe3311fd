/*
 * Couples the controller logic to its MIDI transport and switches between normal mode and update
 * mode. Incoming SysEx goes through onSysex() to the controller, whose reaction carries the
 * replies, their delay and the flags for announcements and the mode change. Control lines enter
 * through execute() and work on the same controller and transport. The two modes take turns: the
 * ports close before the update service begins, and its finished signal opens them again.
 */
#include "sim/Simulator.h"

#include "sim/SimOptions.h"
#include "sim/UpdateModeService.h"

#include <QDebug>
#include <QTimer>

// m_midi refers to the object m_transport owns, so m_transport has to stay declared before it in
// the class. The update service is only pointed to, not owned, and must stay valid while messages
// or commands can arrive.
Simulator::Simulator(const SimOptions& options, const QByteArray& image,
                     UpdateModeService* updateMode, QObject* parent)
    : QObject(parent), m_controller(image),
      m_transport(MidiTransport::create(options.midiSystem, QString::fromUtf8(options.serial))),
      m_midi(*m_transport), m_updateMode(updateMode), m_clientName(options.clientName),
      m_startUnplugged(options.unplugged)
{
    m_controller.setVersion(options.version);
    m_controller.setSerial(options.serial);
    m_controller.setFault(options.fault);
    m_updateMode->setFault(options.fault);
    connect(&m_midi, &MidiTransport::sysexReceived, this, &Simulator::onSysex);
    connect(&m_midi, &MidiTransport::serverLost, this,
            [this] { emit fatalError(QStringLiteral("the JACK server went away")); });
    connect(m_updateMode, &UpdateModeService::finished, this, &Simulator::leaveUpdateMode);
}

bool Simulator::start(QString* error)
{
    // An unplugged start counts as success without touching the ports; a later plug command opens
    // them.
    if (m_startUnplugged || m_midi.open(m_clientName))
        return true;
    *error = m_midi.errorText();
    return false;
}

QString Simulator::execute(const QString& line)
{
    // The first space splits the line: "serial AB 12" gives the command "serial" and the argument
    // "AB 12". Spaces around the argument are lost, those inside it stay.
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
    if (command == QLatin1String("unplug"))
        return unplug();
    if (command == QLatin1String("plug"))
        return plug();
    if (command == QLatin1String("serial"))
        return sendSerial(argument);
    if (command == QLatin1String("dump"))
        return dump();
    if (command == QLatin1String("fault"))
        return switchFault(argument);
    if (command == QLatin1String("quit")) {
        emit quitRequested();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command \"%1\"; known: unplug, plug, serial TEXT, dump, "
                          "fault NAME, quit")
        .arg(command);
}

void Simulator::onSysex(const QByteArray& message)
{
    const SimController::Reaction reaction = m_controller.handleMessage(message);
    qInfo().noquote() << "quintrel-sim:" << reaction.note;
    if (reaction.delayMs > 0)
        // Timers of one interval fire in the order they were started: the answers stay in
        // the order of the requests.
        QTimer::singleShot(reaction.delayMs, this,
                           [this, replies = reaction.replies] { sendReplies(replies); });
    else
        sendReplies(reaction.replies);
    // With a delay set, this is announced before the replies have gone out.
    if (reaction.configurationTaken)
        emit announced(QStringLiteral("received config"));
    // Comes last so that undelayed replies reach the transport before the ports close.
    if (reaction.updateModeRequested)
        enterUpdateMode();
}

void Simulator::sendReplies(const QList<QByteArray>& replies)
{
    for (const QByteArray& reply : replies) {
        if (!m_midi.send(reply))
            qWarning() << "quintrel-sim: could not queue a reply of" << reply.size() << "bytes";
    }
}

void Simulator::enterUpdateMode()
{
    if (!m_updateMode->isAvailable()) {
        qWarning() << "quintrel-sim: update-mode request ignored: update mode is not available";
        return;
    }
    // Leave the notifier's call stack before the ports go away.
    QTimer::singleShot(0, this, [this] {
        m_midi.close();
        emit announced(QStringLiteral("update mode"));
        m_updateMode->begin();
    });
}

void Simulator::leaveUpdateMode()
{
    if (!m_updateMode->isAvailable())
        return;
    // Opens the ports even after an unplugged start. A failure is only logged and normal mode is
    // announced all the same, so a plug command can try again.
    if (!m_midi.open(m_clientName))
        qWarning().noquote() << "quintrel-sim: back in normal mode without ports:"
                             << m_midi.errorText();
    emit announced(QStringLiteral("normal mode"));
}

QString Simulator::plug()
{
    if (!m_midi.open(m_clientName))
        return QStringLiteral("error ") + m_midi.errorText();
    return QStringLiteral("ok plugged");
}

QString Simulator::unplug()
{
    m_midi.close();
    return QStringLiteral("ok unplugged");
}

// Longer texts than a serial number holds are sent as given, so tests can check that the
// editor cuts them.
QString Simulator::sendSerial(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("error serial needs a text");
    // The check runs on the UTF-8 bytes: "é" becomes C3 A9, and bytes above 7F would read as
    // status bytes inside a SysEx message.
    if (!SimController::isSerialText(text.toUtf8()))
        return QStringLiteral("error serial takes 7-bit text only (bytes 01 to 7F)");
    if (!m_midi.isOpen())
        return QStringLiteral("error unplugged");
    if (!m_midi.send(SimController::serialMessage(text.toUtf8())))
        return QStringLiteral("error the send queue is full");
    return QStringLiteral("ok");
}

QString Simulator::dump() const
{
    return QStringLiteral("ok image ") + QString::fromLatin1(m_controller.image().toHex());
}

QString Simulator::switchFault(const QString& name)
{
    const auto fault = SimController::faultFromName(name);
    if (!fault)
        return QStringLiteral("error unknown fault \"%1\"; known: %2")
            .arg(name, SimController::faultNames().join(QStringLiteral(", ")));
    // Both sides get the fault because MIDI messages and HID reports are answered by different
    // objects. An unknown name returns earlier and leaves the current fault in force.
    m_controller.setFault(*fault);
    m_updateMode->setFault(*fault);
    return QStringLiteral("ok");
}
