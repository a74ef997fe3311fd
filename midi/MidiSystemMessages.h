#pragma once

/// alsa-lib writes its own diagnostics straight to standard error ("ALSA lib seq_hw.c: ...
/// open /dev/snd/seq failed"), a line each time a program merely looks for a sequencer that
/// is not there. After install() they go to the Qt log as debug lines instead, where the
/// program's message handler decides (quintrel-cli shows them with --verbose); the program
/// says in one line of its own what is missing. (RtMidiBackend already keeps libjack's lines
/// off standard error.)
class MidiSystemMessages
{
public:
    static void install();
};
