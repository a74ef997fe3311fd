#pragma once

#include "midi/MidiBackend.h"

#include <QMap>
#include <QString>

/// The MIDI input devices by port index, each named by its device (client) name; the editor's
/// own ports are not listed. Empty without a MIDI system.
QMap<int, QString> listMidiInDevices(MidiBackend& backend);
/// The MIDI output devices, as listMidiInDevices.
QMap<int, QString> listMidiOutDevices(MidiBackend& backend);
