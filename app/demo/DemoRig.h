#pragma once

#include "app/demo/ChildProcess.h"
#include "app/demo/DemoFirmwareServer.h"
#include "app/demo/JackServerProcess.h"

#include <QTemporaryDir>

/// What `quintrel-editor --demo` runs beside the editor: quintrel-sim as the controller (its
/// update mode on a socket the editor's HID update is pointed at, QUINTREL_HID),
/// when no JACK server answers a private one with the dummy driver, and a private firmware
/// server that offers a demo firmware to this run's firmware check. Started before the main
/// window (so its start-up probe finds the controller), stopped after it; all of them
/// also end when the editor is killed.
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
    /// Then starts the firmware server (DemoFirmwareServer); without it the demo still runs.
    bool start();

    /// Ends the simulator, the private JACK server and the firmware server. Does nothing when
    /// not started.
    void stop();

private:
    bool startJackServer();
    bool startSimulator();
    void logSimulatorOutput();

    JackServerProcess m_jack;
    ChildProcess m_sim;
    DemoFirmwareServer m_firmwareServer;
    QTemporaryDir m_runDir;
};
