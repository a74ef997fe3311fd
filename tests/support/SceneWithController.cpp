/*
 * Brings up the editor's window against a simulated controller, and takes it down in reverse. Each
 * step of start() relies on the one before: settings, JACK server, simulator, window. A failed
 * start leaves what already runs to stop() or the destructor.
 */
#include "support/SceneWithController.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "support/EnglishScene.h"
#include "support/SceneItems.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

SceneWithController::SceneWithController() = default;

// Defined here because unique_ptr needs the complete MainWindow, which the header only declares.
SceneWithController::~SceneWithController()
{
    stop();
}

bool SceneWithController::start(const QStringList& simArguments)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!m_dir.isValid()) {
        qWarning("no temporary folder for the settings: %s", qPrintable(m_dir.errorString()));
        return false;
    }
    // Set before MainWindow exists, so settings read during its construction come from the test's
    // folder.
    AppSettings::setFilePath(filePath(QStringLiteral("settings.ini")));
    rememberEnglishScene(m_dir.path());
    // JACK goes first: its start() sets the environment variables that the simulator inherits.
    if (!m_jack.start() || !m_sim.start(simArguments))
        return false;
    m_window = std::make_unique<MainWindow>();
    if (!sceneWindow()) {
        qWarning("the scene made no window");
        return false;
    }
    if (!QTest::qWaitForWindowExposed(sceneWindow())) {
        qWarning("the scene's window was not shown");
        return false;
    }
    return true;
}

void SceneWithController::stop()
{
    m_window.reset();
    m_sim.stop();
    m_jack.stop();
}

QString SceneWithController::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

QQuickWindow* SceneWithController::sceneWindow() const
{
    return m_window ? SceneItems::window(*m_window) : nullptr;
}
