#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "model/ImageHistory.h"
#include "support/EnglishScene.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const int kPresenceTimeoutMs = 5000;
const QString kTitle = QStringLiteral("Kalvor Quintrel M70 Editor");
const QString kMarkedTitle = kTitle + QStringLiteral(" \u2022");

} // namespace

/// What the editor says about the state of its changes against quintrel-sim over a private
/// JACK server: the unsaved marker after a send and a read, and undo over a read.
class tst_ConfidenceWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendClearsTheUnsavedMarker();
    void readClearsTheUnsavedMarkerAndIsUndone();

private:
    QQuickWindow* sceneWindow() const;
    QString titleText() const;
    void editAPad(int value);

    QTemporaryDir m_dir;
    JackServer m_jack;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void tst_ConfidenceWithController::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    rememberEnglishScene(m_dir.path());
    QVERIFY(m_jack.start());
    QVERIFY(m_sim.start());
    m_window = std::make_unique<MainWindow>();
    QVERIFY(sceneWindow());
    QVERIFY(QTest::qWaitForWindowExposed(sceneWindow()));
    // The controller is found and its configuration read at start.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kPresenceTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->dataManagement()->imageData().mid(7, 1000),
                              m_sim.dumpImage().mid(7, 1000), kPresenceTimeoutMs);
}

void tst_ConfidenceWithController::cleanupTestCase()
{
    m_window.reset();
    m_sim.stop();
    m_jack.stop();
}

QQuickWindow* tst_ConfidenceWithController::sceneWindow() const
{
    const QList<QObject*> roots = m_window->engine()->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

QString tst_ConfidenceWithController::titleText() const
{
    const auto* item = sceneWindow()->findChild<QQuickItem*>(QStringLiteral("titleText"));
    return item ? item->property("text").toString() : QStringLiteral("<no title>");
}

void tst_ConfidenceWithController::editAPad(int value)
{
    m_window->dataManagement()->setPadInfo(20, QStringLiteral("padData"), value);
    QTRY_COMPARE(titleText(), kMarkedTitle);
}

void tst_ConfidenceWithController::sendClearsTheUnsavedMarker()
{
    editAPad(70);
    QSignalSpy hints(m_window.get(), &MainWindow::showHint);
    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kPresenceTimeoutMs);
    QCOMPARE(hints.at(0).at(1).toBool(), true);
    QTRY_COMPARE(titleText(), kTitle);
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));
}

void tst_ConfidenceWithController::readClearsTheUnsavedMarkerAndIsUndone()
{
    const QByteArray held = m_sim.dumpImage();
    editAPad(71);
    const QByteArray edited = m_window->dataManagement()->imageData();
    m_window->getData();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->dataManagement()->imageData().mid(7, 1000),
                              held.mid(7, 1000), kPresenceTimeoutMs);
    QTRY_COMPARE(titleText(), kTitle);

    m_window->undo();
    QCOMPARE(m_window->dataManagement()->imageData(), edited);
    QCOMPARE(titleText(), kMarkedTitle);
    m_window->redo();
    QCOMPARE(m_window->dataManagement()->imageData().mid(7, 1000), held.mid(7, 1000));
    QCOMPARE(titleText(), kTitle);
}

QTEST_MAIN(tst_ConfidenceWithController)
#include "tst_ConfidenceWithController.moc"
