#pragma once

#include "midi/ControllerSession.h"

#include <QString>

class MidiBackend;

/// Which of the controllers present a command of quintrel-cli talks to: the one given with
/// --controller (its number as list shows it, or the serial number it sends), or the only one
/// present. With several present and none given, nothing is picked: a command that wrote to
/// the first one found would write to whichever the MIDI system happens to list first.
class ControllerChoice
{
public:
    /// `wanted`: empty, a number from 1, or a serial number. `noControllerText` is the
    /// refusal when the MIDI system lists none.
    ControllerChoice(MidiBackend& backend, const QString& wanted, int timeoutMs,
                     const QString& noControllerText);

    /// The chosen controller's ports; false with the refusal in `error` (listing the
    /// controllers present when the choice is missing or matches none).
    bool choose(ControllerSession::Ports* ports, QString* error);

    /// The index among `count` controllers that `wanted` names by number (from 1); -1 when
    /// it is no number, -2 when it is a number out of range.
    static int numberedIndex(const QString& wanted, int count);

    /// "2: firmware 1.2.3, serial ABC, MIDI in "...", MIDI out "..."", as list prints it;
    /// false with the reason when the controller does not answer.
    static bool describe(MidiBackend& backend, int index, const ControllerSession::Ports& ports,
                         int timeoutMs, QString* line, QString* serial);

private:
    QString listing(const QList<ControllerSession::Ports>& controllers);

    MidiBackend& m_backend;
    QString m_wanted;
    int m_timeoutMs;
    QString m_noControllerText;
};
