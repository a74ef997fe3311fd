/*
 * Picks the transport by a case-sensitive match: whatever follows "sim:" becomes the simulator's
 * path, even when empty, while "SIM:x" leads to a warning and hidapi.
 */
#include "firmware/HidTransport.h"

#include "firmware/HidapiTransport.h"
#include "firmware/SimHidTransport.h"

#include <QDebug>

std::unique_ptr<HidTransport> HidTransport::create(const QString& backend)
{
    const QString simPrefix = QStringLiteral("sim:");
    if (backend.startsWith(simPrefix))
        return std::make_unique<SimHidTransport>(backend.mid(simPrefix.size()));
    if (backend != QLatin1String("hidapi"))
        qWarning().noquote()
            << QStringLiteral("unknown HID backend \"%1\"; using hidapi").arg(backend);
    return std::make_unique<HidapiTransport>();
}
