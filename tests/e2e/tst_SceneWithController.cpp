#include "app/MainWindow.h"
#include "support/SceneWithController.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int kPresenceTimeoutMs = 5000;

QString textOf(QQuickWindow* window, const char* objectName)
{
    const auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(objectName));
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

} // namespace

/// What the user sees of the controller in the main window, with quintrel-sim over a private
/// JACK server: the connection indicator through unplug and plug, and the send and get hints.
class tst_SceneWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void indicatorFollowsTheController();
    void sendAndGetShowTheirHints();

private:
    QQuickWindow* sceneWindow() const;
    void saveScreenshot(const QString& name);

    SceneWithController m_scene;
    SimProcess& m_sim = m_scene.sim();
    MainWindow* m_window = nullptr;
};

void tst_SceneWithController::initTestCase()
{
    QVERIFY(m_scene.start());
    m_window = m_scene.window();
}

void tst_SceneWithController::cleanupTestCase()
{
    m_scene.stop();
}

QQuickWindow* tst_SceneWithController::sceneWindow() const
{
    return m_scene.sceneWindow();
}

void tst_SceneWithController::indicatorFollowsTheController()
{
    QQuickWindow* window = sceneWindow();
    // Found at start by the presence monitor.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(window, "connectLabel"), QStringLiteral("Device connected"),
                              kPresenceTimeoutMs);
    saveScreenshot(QStringLiteral("with-controller.png"));

    QCOMPARE(m_sim.command(QStringLiteral("unplug")), QStringLiteral("ok unplugged"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(window, "connectLabel"), QStringLiteral("No device found"),
                              kPresenceTimeoutMs);
    QCOMPARE(m_sim.command(QStringLiteral("plug")), QStringLiteral("ok plugged"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(window, "connectLabel"), QStringLiteral("Device connected"),
                              kPresenceTimeoutMs);
}

void tst_SceneWithController::sendAndGetShowTheirHints()
{
    QQuickWindow* window = sceneWindow();
    QSignalSpy hints(m_window, &MainWindow::showHint);
    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kPresenceTimeoutMs);
    QCOMPARE(textOf(window, "hintText"), QStringLiteral("Succeeded in sending data"));
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));

    m_window->getData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 2, kPresenceTimeoutMs);
    QCOMPARE(textOf(window, "hintText"), QStringLiteral("Getting data succeeded"));
    const auto* hint = window->findChild<QQuickItem*>(QStringLiteral("hintState"));
    QVERIFY(hint);
    QCOMPARE(hint->state(), QStringLiteral("pop"));
    QTRY_COMPARE_WITH_TIMEOUT(hint->state(), QString(), 3000);
}

void tst_SceneWithController::saveScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QSharedPointer<QQuickItemGrabResult> result = sceneWindow()->contentItem()->grabToImage();
    QVERIFY(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(5000));
    QDir().mkpath(dir);
    QVERIFY(result->image().save(dir + QLatin1Char('/') + name));
}

QTEST_MAIN(tst_SceneWithController)
#include "tst_SceneWithController.moc"
