#include "sim/MidiTransport.h"

#include "sim/AlsaMidiClient.h"
#include "sim/JackMidiClient.h"

#include <QStringList>

std::unique_ptr<MidiTransport> MidiTransport::create(const QString& system)
{
    if (system == QLatin1String("jack"))
        return std::make_unique<JackMidiClient>();
    if (system == QLatin1String("alsa"))
        return std::make_unique<AlsaMidiClient>();
    return nullptr;
}

QStringList MidiTransport::systemNames()
{
    return {QStringLiteral("jack"), QStringLiteral("alsa")};
}
