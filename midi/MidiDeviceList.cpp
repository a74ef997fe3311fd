/*
 * Lists the backend's ports anew on each call and names each through ControllerPortRule.
 */
#include "midi/MidiDeviceList.h"

#include "midi/ControllerPortRule.h"

namespace {

QMap<int, QString> deviceNames(const QMap<int, MidiBackend::Port>& ports)
{
    const ControllerPortRule rule;
    QMap<int, QString> devices;
    // Keys carry over unchanged, gaps included, because they are the indexes that openInput() and
    // openOutput() take.
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        devices.insert(it.key(), rule.deviceName(it.value()));
    return devices;
}

} // namespace

QMap<int, QString> listMidiInDevices(MidiBackend& backend)
{
    return deviceNames(backend.inputPorts());
}

QMap<int, QString> listMidiOutDevices(MidiBackend& backend)
{
    return deviceNames(backend.outputPorts());
}
