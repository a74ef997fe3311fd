#include "midi/MidiDeviceList.h"

namespace {

QMap<int, QString> deviceNames(const QMap<int, QString>& ports)
{
    QMap<int, QString> devices;
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        devices.insert(it.key(), MidiBackend::clientNameOf(it.value()));
    return devices;
}

} // namespace

QMap<int, QString> listMidiInDevices(MidiBackend& backend)
{
    return deviceNames(backend.inputPortNames());
}

QMap<int, QString> listMidiOutDevices(MidiBackend& backend)
{
    return deviceNames(backend.outputPortNames());
}
