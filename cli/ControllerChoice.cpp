/*
 * Turns what the user asked for into the ports of one controller, or into a refusal that lists
 * what is present. choose() finds the controllers once, then settles an empty wish, a number and a
 * serial number in that order. Numbers are positions in the list findControllers() returned,
 * counted from 1. Only the serial search and the listing open sessions here, one per controller,
 * through describe().
 */
#include "cli/ControllerChoice.h"

ControllerChoice::ControllerChoice(MidiBackend& backend, const QString& wanted, int timeoutMs,
                                   const QString& noControllerText)
    : m_backend(backend), m_wanted(wanted), m_timeoutMs(timeoutMs),
      m_noControllerText(noControllerText)
{
}

int ControllerChoice::numberedIndex(const QString& wanted, int count)
{
    // With three controllers "2" gives 1 and "4" gives -2, while "12AB" and "+2" give -1. Digits
    // too large for an int also fail toInt(), so they are still searched as a serial number.
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    // A serial number may start with digits: only digits alone count as a number.
    if (!isNumber || wanted.isEmpty() || !wanted.at(0).isDigit())
        return -1;
    return number >= 1 && number <= count ? number - 1 : -2;
}

// The line is filled on success and on failure, the serial number only on success.
bool ControllerChoice::describe(MidiBackend& backend, int index,
                                const ControllerSession::Ports& ports, int timeoutMs, QString* line,
                                QString* serial)
{
    ControllerSession session(backend);
    ControllerSession::Identity identity;
    QString error;
    if (!session.open(ports, &error) || !session.readIdentity(timeoutMs, &identity, &error)) {
        *line = QStringLiteral("controller %1: %2").arg(index + 1).arg(error);
        return false;
    }
    *serial = identity.serial;
    // The four texts go in through one arg() call, so a port name containing "%4" is not taken for
    // a placeholder.
    const QString shown =
        identity.serial.isEmpty() ? QStringLiteral("(none sent)") : identity.serial;
    *line = QStringLiteral("%1: firmware %2, serial %3, MIDI in \"%4\", MIDI out \"%5\"")
                .arg(index + 1)
                .arg(identity.versionText(), shown, ports.inputName, ports.outputName);
    return true;
}

QString ControllerChoice::listing(const QList<ControllerSession::Ports>& controllers)
{
    QString text;
    for (int i = 0; i < controllers.size(); ++i) {
        QString line;
        QString serial;
        // The result can be dropped: a controller that does not answer still gets its line, with
        // the reason.
        describe(m_backend, i, controllers.at(i), m_timeoutMs, &line, &serial);
        text += QStringLiteral("\n  ") + line;
    }
    return text;
}

bool ControllerChoice::choose(ControllerSession::Ports* ports, QString* error)
{
    const QList<ControllerSession::Ports> controllers =
        ControllerSession::findControllers(m_backend, m_timeoutMs);
    if (controllers.isEmpty()) {
        *error = m_noControllerText;
        return false;
    }
    if (m_wanted.isEmpty()) {
        if (controllers.size() == 1) {
            *ports = controllers.first();
            return true;
        }
        *error = QStringLiteral("%1 controllers are present; choose one with --controller N "
                                "or --controller SERIAL:")
                     .arg(controllers.size()) +
                 listing(controllers);
        return false;
    }
    const int numbered = numberedIndex(m_wanted, controllers.size());
    if (numbered >= 0) {
        *ports = controllers.at(numbered);
        return true;
    }
    // A number out of range (-2) skips this search and goes straight to the refusal. The first
    // match ends the loop, so later controllers are not asked.
    if (numbered == -1) {
        for (int i = 0; i < controllers.size(); ++i) {
            QString line;
            QString serial;
            if (describe(m_backend, i, controllers.at(i), m_timeoutMs, &line, &serial) &&
                serial == m_wanted) {
                *ports = controllers.at(i);
                return true;
            }
        }
    }
    *error = QStringLiteral("no controller is %1 (a number from list, or a serial number); "
                            "present:")
                 .arg(numbered == -2
                          ? QStringLiteral("number %1").arg(m_wanted)
                          : QStringLiteral("sending the serial number \"%1\"").arg(m_wanted)) +
             listing(controllers);
    return false;
}
