#pragma once

/// How long end-to-end tests wait for what the controller or the MIDI system is to do. Waits
/// end as soon as it has happened; these are the limits for a machine under load.
namespace Waits {

/// A synchronous JACK server whose client misses a process cycle (a client closing, or one
/// that the scheduler keeps waiting) holds up every cycle for ten client time-outs, 5 s, and
/// such stalls can follow one another: an answer, a port or a listing is waited for well
/// beyond one stall.
constexpr int midiAnswerMs = 15000;

} // namespace Waits
