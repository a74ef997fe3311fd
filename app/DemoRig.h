#pragma once

#include "app/ChildProcess.h"
#include "app/JackServerProcess.h"

/// What `quintrel-editor --demo` runs beside the editor: quintrel-sim as the controller and,
/// when no JACK server answers, a private one with the dummy driver. Started before the main
/// window (so its start-up probe finds the controller), stopped after it; both programs also
/// end when the editor is killed.
class DemoRig
{
public:
    DemoRig() = default;
    ~DemoRig();
    DemoRig(const DemoRig&) = delete;
    DemoRig& operator=(const DemoRig&) = delete;

    /// Switches this process to JACK MIDI (QUINTREL_MIDI_API=jack), starts a private JACK
    /// server when none runs, then quintrel-sim from the editor's folder, and waits until the
    /// simulator's ports exist. False, with a warning in the log, when something does not
    /// start; whatever did start is stopped again and the editor runs without the demo.
    bool start();

    /// Ends the simulator, then the private JACK server. Does nothing when not started.
    void stop();

private:
    bool startJackServer();
    bool startSimulator();
    void logSimulatorOutput();

    JackServerProcess m_jack;
    ChildProcess m_sim;
};
