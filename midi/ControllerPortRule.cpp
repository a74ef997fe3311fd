/*
 * Sorts ports by client name first and by USB ID second. isController and deviceName both rest on
 * foreignUsbId, so a port refused for its ID is also listed under a different name. Each rule
 * copies its ID list when made: setControllerIds must run before that, and later calls do not
 * reach it.
 */
#include "midi/ControllerPortRule.h"

#include "midi/AlsaUsbIdentity.h"
#include "midi/ControllerName.h"

namespace {

QStringList& programsControllerIds()
{
    static QStringList ids;
    return ids;
}

} // namespace

void ControllerPortRule::setControllerIds(const QStringList& controllerIds)
{
    programsControllerIds() = controllerIds;
}

ControllerPortRule::ControllerPortRule() : ControllerPortRule(programsControllerIds()) {}

ControllerPortRule::ControllerPortRule(const QStringList& controllerIds)
    : m_controllerIds(controllerIds)
{
}

bool ControllerPortRule::isController(const MidiBackend::Port& port) const
{
    return MidiBackend::clientNameOf(port.name) == ControllerName::text() &&
           foreignUsbId(port).isEmpty();
}

QString ControllerPortRule::deviceName(const MidiBackend::Port& port) const
{
    const QString client = MidiBackend::clientNameOf(port.name);
    const QString foreign = foreignUsbId(port);
    return foreign.isEmpty() ? client : QStringLiteral("%1 (%2)").arg(client, foreign);
}

QString ControllerPortRule::foreignUsbId(const MidiBackend::Port& port) const
{
    if (MidiBackend::clientNameOf(port.name) != ControllerName::text())
        return QString();
    const QString usbId = AlsaUsbIdentity::usbIdOf(port.identity);
    // An unknown USB ID or an empty list is no evidence against the port, so the name decides.
    if (usbId.isEmpty() || m_controllerIds.isEmpty() ||
        m_controllerIds.contains(usbId, Qt::CaseInsensitive))
        return QString();
    return usbId;
}
