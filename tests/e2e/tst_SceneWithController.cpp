/*
 * Drives the real main window against a simulated controller and compares what the scene shows
 * with what the simulator holds. The tests share one running scene and run in the order of their
 * declaration, so each has to leave the controller plugged in for the next. Results arrive
 * asynchronously, hence the timed waits on label texts, signal counts and simulator events before
 * values are compared.
 */
#include "app/MainWindow.h"
#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"
#include "support/SceneWithController.h"
#include "support/Waits.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int kPresenceTimeoutMs = Waits::midiAnswerMs;

QString textOf(QQuickWindow* window, const char* objectName)
{
    const auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(objectName));
    // A missing item yields a text such as "<no connectLabel>", so a failed comparison names the
    // item instead of showing an empty string.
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
    void getThenSendLeavesTheControllerAsItWas();

private:
    QQuickWindow* sceneWindow() const;
    void saveScreenshot(const QString& name);

    SceneWithController m_scene;
    // Refers into m_scene and must be declared after it, because members are initialised in
    // declaration order.
    SimProcess& m_sim = m_scene.sim();
    // Borrowed from m_scene, and null until initTestCase() has started the scene.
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
    // Besides testing the way back, this restores the connection that the following tests need.
    QCOMPARE(m_sim.command(QStringLiteral("plug")), QStringLiteral("ok plugged"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(window, "connectLabel"), QStringLiteral("Device connected"),
                              kPresenceTimeoutMs);
}

void tst_SceneWithController::sendAndGetShowTheirHints()
{
    QQuickWindow* window = sceneWindow();
    // The spy must exist before sendData(), or an early hint would be missed. Its count runs on
    // through the test: 1 after sending, 2 after getting.
    QSignalSpy hints(m_window, &MainWindow::showHint);
    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kPresenceTimeoutMs);
    QCOMPARE(textOf(window, "hintText"), QStringLiteral("Succeeded in sending data"));
    // The hint tells only the application's side; this confirms that the configuration reached the
    // simulator.
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));

    m_window->getData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 2, kPresenceTimeoutMs);
    QCOMPARE(textOf(window, "hintText"), QStringLiteral("Getting data succeeded"));
    const auto* hint = window->findChild<QQuickItem*>(QStringLiteral("hintState"));
    QVERIFY(hint);
    // The hint is short-lived: it must still be popped up at this point and must have left that
    // state within three seconds.
    QCOMPARE(hint->state(), QStringLiteral("pop"));
    QTRY_COMPARE_WITH_TIMEOUT(hint->state(), QString(), 3000);
}

// The pages show what a read brought and write none of it back: knobs of every type, faders of
// every type, read and sent again, are what they were.
void tst_SceneWithController::getThenSendLeavesTheControllerAsItWas()
{
    QQuickItem* mainPage = sceneWindow()->findChild<QQuickItem*>(QStringLiteral("mainPage"));
    QVERIFY(mainPage);
    // Waits until the page reports its banks as built, so that they are there to react when the
    // model changes and when the read comes in.
    QTRY_VERIFY_WITH_TIMEOUT(mainPage->property("allBanksBuilt").toBool(), kPresenceTimeoutMs);
    DataManagement* model = m_window->dataManagement();
    for (int knob = 0; knob < ConfigImageLayout::KnobCount; ++knob)
        model->setBQMInfo(knob, QStringLiteral("bqmType"), knob % 3);
    for (int fader = 0; fader < ConfigImageLayout::FaderCount; ++fader)
        model->setClipperInfo(fader, QStringLiteral("clipperType"), (fader + 1) % 3);
    const QByteArray written = model->imageData();
    m_window->sendData();
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));
    const QByteArray held = m_sim.dumpImage();
    // Skips the seven header bytes and the closing byte, leaving the 1000 bytes of settings at
    // offsets 7 to 1006.
    QCOMPARE(held.mid(7, 1000), written.mid(7, 1000));

    // Connected before the read starts, so the update signal cannot slip by; the wait accepts more
    // than one emission.
    QSignalSpy loaded(model, &DataManagement::s_updateDate);
    m_window->getData();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, kPresenceTimeoutMs);
    QCOMPARE(model->imageData().mid(7, 1000), held.mid(7, 1000));
    m_window->sendData();
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));
    // Closes the circle: the settings sent after the read must equal those held before it, so a
    // page that changed a value on loading would show up here.
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), held.mid(7, 1000));
}

void tst_SceneWithController::saveScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    // Without the environment variable no picture is taken, and the test goes on as usual.
    if (dir.isEmpty())
        return;
    // The grab finishes later, during rendering, so the result object has to stay alive until its
    // ready signal. A null pointer means that the grab could not be started.
    const QSharedPointer<QQuickItemGrabResult> result = sceneWindow()->contentItem()->grabToImage();
    QVERIFY(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    // A failing check in here marks the running test as failed but returns only from this helper,
    // not from its caller.
    QVERIFY(ready.wait(5000));
    QDir().mkpath(dir);
    QVERIFY(result->image().save(dir + QLatin1Char('/') + name));
}

// The scene needs a GUI application object, which the guiless main would not provide.
QTEST_MAIN(tst_SceneWithController)
#include "tst_SceneWithController.moc"
