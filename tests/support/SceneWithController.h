#pragma once

#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class MainWindow;
class QQuickWindow;

/// What every end-to-end test of the scene starts from: the editor's window, in English and
/// with settings of its own in a temporary folder, and quintrel-sim on a private JACK server.
class SceneWithController
{
public:
    SceneWithController();
    ~SceneWithController();
    SceneWithController(const SceneWithController&) = delete;
    SceneWithController& operator=(const SceneWithController&) = delete;

    /// Starts the server, then the simulator with `simArguments`, then the window, and waits
    /// until the window is exposed. False, with a warning saying which failed, otherwise.
    bool start(const QStringList& simArguments = {});
    /// Closes the window before the simulator and the server it talks to.
    void stop();

    /// A file in the test's own folder, which exists from construction on.
    QString filePath(const QString& name) const;
    SimProcess& sim() { return m_sim; }
    MainWindow* window() const { return m_window.get(); }
    /// The scene's top-level window; null before start().
    QQuickWindow* sceneWindow() const;

private:
    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};
