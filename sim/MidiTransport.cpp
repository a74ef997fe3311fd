/*
 * Maps a MIDI system's name to a new transport object, which the caller owns.
 */
#include "sim/MidiTransport.h"

#include "sim/AlsaMidiClient.h"
#include "sim/JackMidiClient.h"
#include "sim/UsbMidiGadget.h"

#include <QStringList>

std::unique_ptr<MidiTransport> MidiTransport::create(const QString& system, const QString& serial)
{
    if (system == QLatin1String("jack"))
        return std::make_unique<JackMidiClient>();
    if (system == QLatin1String("alsa"))
        return std::make_unique<AlsaMidiClient>();
    if (system == QLatin1String("usb"))
        return std::make_unique<UsbMidiGadget>(UsbMidiGadget::VendorId, UsbMidiGadget::ProductId,
                                               serial);
    return nullptr;
}

QStringList MidiTransport::systemNames()
{
    // "usb" is left out although create() takes it: SimOptions::parse() checks --midi against this
    // list, so only --usb selects the gadget.
    return {QStringLiteral("jack"), QStringLiteral("alsa")};
}
