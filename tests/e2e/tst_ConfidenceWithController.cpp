#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "model/ImageHistory.h"
#include "model/PresetFile.h"
#include "support/SceneWithController.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int kPresenceTimeoutMs = Waits::midiAnswerMs;
const QString kTitle = QStringLiteral("Kalvor Quintrel M70 Editor");
const QString kMarkedTitle = kTitle + QStringLiteral(" \u2022");

} // namespace

/// What the editor says about the state of its changes against quintrel-sim over a private
/// JACK server: the unsaved marker after a send and a read, undo over a read, and the
/// verification of each write by reading it back.
class tst_ConfidenceWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendClearsTheUnsavedMarker();
    void readClearsTheUnsavedMarkerAndIsUndone();
    void matchingWriteShowsSuccess();
    void settingThatDidNotStickIsNamed();
    void silentControllerFailsTheSend();
    void withoutVerificationTheWriteAloneCounts();
    void getHintFollowsTheReply_data();
    void getHintFollowsTheReply();
    void damagedReadBackIsNoValidAnswer();
    void aboutKeepsUnsentEdits();
    void cliAnswerTakenForTheReadBackIsReadAgain();

private:
    QQuickWindow* sceneWindow() const;
    QString titleText() const;
    void editAPad(int value);
    QString hintText() const;
    /// Sends and waits for the send hint; its success flag.
    bool sendAndWaitForHint(int timeoutMs = kPresenceTimeoutMs);
    QMessageBox* mismatchBox() const;
    QString sceneText(const QString& objectName) const;

    SceneWithController m_scene;
    SimProcess& m_sim = m_scene.sim();
    MainWindow* m_window = nullptr;
};

void tst_ConfidenceWithController::initTestCase()
{
    QVERIFY(m_scene.start());
    m_window = m_scene.window();
    QVERIFY(AppSettings().verifyWrites());
    // The controller is found and its configuration read at start.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kPresenceTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->dataManagement()->imageData().mid(7, 1000),
                              m_sim.dumpImage().mid(7, 1000), kPresenceTimeoutMs);
}

void tst_ConfidenceWithController::cleanupTestCase()
{
    m_scene.stop();
}

QQuickWindow* tst_ConfidenceWithController::sceneWindow() const
{
    return m_scene.sceneWindow();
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
    QSignalSpy hints(m_window, &MainWindow::showHint);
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

QString tst_ConfidenceWithController::hintText() const
{
    const auto* item = sceneWindow()->findChild<QQuickItem*>(QStringLiteral("hintText"));
    return item ? item->property("text").toString() : QStringLiteral("<no hint>");
}

bool tst_ConfidenceWithController::sendAndWaitForHint(int timeoutMs)
{
    QSignalSpy hints(m_window, &MainWindow::showHint);
    m_window->sendData();
    if (!hints.count() && !hints.wait(timeoutMs))
        return false;
    // No second hint follows the first.
    QTest::qWait(100);
    return hints.count() == 1 && hints.at(0).at(0).toBool() && hints.at(0).at(1).toBool();
}

QMessageBox* tst_ConfidenceWithController::mismatchBox() const
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("writeMismatchBox") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    }
    return nullptr;
}

void tst_ConfidenceWithController::matchingWriteShowsSuccess()
{
    editAPad(72);
    QVERIFY(sendAndWaitForHint());
    QCOMPARE(hintText(), QStringLiteral("Succeeded in sending data"));
    QVERIFY(!mismatchBox());
}

void tst_ConfidenceWithController::settingThatDidNotStickIsNamed()
{
    QCOMPARE(m_sim.command(QStringLiteral("fault corrupt-store")), QStringLiteral("ok"));
    DataManagement* data = m_window->dataManagement();
    data->setPadInfo(0, QStringLiteral("padData"), 60);
    editAPad(73);
    const QByteArray image = data->imageData();
    QVERIFY(!sendAndWaitForHint());
    QCOMPARE(hintText(), QStringLiteral("Failed to send data"));
    QTRY_VERIFY(mismatchBox());
    QVERIFY2(mismatchBox()->informativeText() ==
                 QStringLiteral("bank A / pad 1 / note: sent 60, controller holds 61"),
             qPrintable(mismatchBox()->informativeText()));
    QCOMPARE(mismatchBox()->windowModality(), Qt::WindowModal);
    // Compared, not loaded: the editor keeps what the user made, still unsaved.
    QCOMPARE(data->imageData(), image);
    QCOMPARE(titleText(), kMarkedTitle);
    mismatchBox()->close();
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

void tst_ConfidenceWithController::silentControllerFailsTheSend()
{
    QCOMPARE(m_sim.command(QStringLiteral("fault no-reply")), QStringLiteral("ok"));
    editAPad(74);
    QSignalSpy hints(m_window, &MainWindow::showHint);
    m_window->sendData();
    // Two seconds of waiting for the read-back, and a margin for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, 3000);
    QCOMPARE(hints.at(0).at(1).toBool(), false);
    QCOMPARE(hintText(), QStringLiteral("Failed to send data"));
    QVERIFY(!mismatchBox());
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

void tst_ConfidenceWithController::withoutVerificationTheWriteAloneCounts()
{
    QCOMPARE(m_sim.command(QStringLiteral("fault corrupt-store")), QStringLiteral("ok"));
    m_window->deviceExchange()->setVerifyWrites(false);
    editAPad(75);
    QSignalSpy hints(m_window, &MainWindow::showHint);
    m_window->sendData();
    // At once, as the write returns.
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0).at(1).toBool(), true);
    QCOMPARE(hintText(), QStringLiteral("Succeeded in sending data"));
    QCOMPARE(titleText(), kTitle);
    QTest::qWait(300);
    QCOMPARE(hints.count(), 1);
    QVERIFY(!mismatchBox());
    m_window->deviceExchange()->setVerifyWrites(true);
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

QString tst_ConfidenceWithController::sceneText(const QString& objectName) const
{
    const auto* item = sceneWindow()->findChild<QQuickItem*>(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

void tst_ConfidenceWithController::getHintFollowsTheReply_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("answered") << "none" << true;
    QTest::newRow("silent") << "no-reply" << false;
    QTest::newRow("cut short") << "short-reply" << false;
    QTest::newRow("ten times too long") << "long-reply" << false;
    QTest::newRow("an unfinished message before the reply") << "prefixed-reply" << false;
}

// "Getting data succeeded" only once a valid reply is loaded; a damaged or missing one leaves
// the edits and their unsaved marker as they were.
void tst_ConfidenceWithController::getHintFollowsTheReply()
{
    QFETCH(QString, fault);
    QFETCH(bool, loaded);
    QCOMPARE(m_sim.command(QStringLiteral("fault ") + fault), QStringLiteral("ok"));
    editAPad(76);
    const QByteArray edited = m_window->dataManagement()->imageData();
    QSignalSpy hints(m_window, &MainWindow::showHint);
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);

    m_window->getData();
    QCOMPARE(hints.count(), 0);
    // At most two seconds of waiting for the reply, and a margin for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, 3000);

    QCOMPARE(hints.at(0), (QList<QVariant>{false, loaded}));
    QCOMPARE(hintText(), loaded ? QStringLiteral("Getting data succeeded")
                                : QStringLiteral("Failed to get data"));
    QCOMPARE(updates.count(), loaded ? 1 : 0);
    if (loaded) {
        QCOMPARE(m_window->dataManagement()->imageData().mid(7, 1000),
                 m_sim.dumpImage().mid(7, 1000));
        QTRY_COMPARE(titleText(), kTitle);
    } else {
        QCOMPARE(m_window->dataManagement()->imageData(), edited);
        QCOMPARE(titleText(), kMarkedTitle);
    }
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

// Compared, a reply cut short would name every setting it lacks as "controller holds 0".
void tst_ConfidenceWithController::damagedReadBackIsNoValidAnswer()
{
    QCOMPARE(m_sim.command(QStringLiteral("fault short-reply")), QStringLiteral("ok"));
    editAPad(77);
    QVERIFY(!sendAndWaitForHint());
    QCOMPARE(hintText(), QStringLiteral("Failed to send data"));
    QTest::qWait(300);
    QVERIFY(!mismatchBox());
    QCOMPARE(titleText(), kMarkedTitle);
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

// Help › About asks the controller for its settings, version and serial number; pad 14's
// unsent edit from 73 to 99 stays, and the dialog shows the version.
void tst_ConfidenceWithController::aboutKeepsUnsentEdits()
{
    DataManagement* data = m_window->dataManagement();
    data->setPadInfo(13, QStringLiteral("padData"), 73);
    QVERIFY(sendAndWaitForHint());
    data->setPadInfo(13, QStringLiteral("padData"), 99);
    QTRY_COMPARE(titleText(), kMarkedTitle);
    const QByteArray edited = data->imageData();
    QSignalSpy serials(m_window, &MainWindow::s_snNum);
    QSignalSpy hints(m_window, &MainWindow::showHint);

    QVERIFY(QMetaObject::invokeMethod(sceneWindow(), "showAbout"));
    auto* help = sceneWindow()->findChild<QObject*>(QStringLiteral("helpDialog"));
    QVERIFY(help);
    QTRY_VERIFY_WITH_TIMEOUT(help->property("opened").toBool(), kPresenceTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 2, kPresenceTimeoutMs);
    // Every answer to the six requests is in once the serial number of the last is.
    QTest::qWait(300);

    QCOMPARE(data->getPadInfo(13).value(QStringLiteral("padData")).toInt(), 99);
    QCOMPARE(data->imageData(), edited);
    QCOMPARE(titleText(), kMarkedTitle);
    QCOMPARE(hints.count(), 0);
    QCOMPARE(sceneText(QStringLiteral("firmwareVer")), QStringLiteral("Firmware:1.2.3"));
    QMetaObject::invokeMethod(help, "close");
}

// quintrel-cli sends pad 20 as 18, and the editor sends it as 17 just after, to a controller
// that answers 150 ms late: the CLI's read-back comes in after the editor asked for its own and
// is taken for it. Read once more, the controller holds 17, and the write counts as verified.
void tst_ConfidenceWithController::cliAnswerTakenForTheReadBackIsReadAgain()
{
    DataManagement* data = m_window->dataManagement();
    data->setPadInfo(20, QStringLiteral("padData"), 18);
    const QString preset = m_scene.filePath(QStringLiteral("eighteen.stm"));
    QString error;
    QVERIFY2(PresetFile::write(preset, data->imageData(), &error), qPrintable(error));
    data->setPadInfo(20, QStringLiteral("padData"), 17);
    QCOMPARE(m_sim.command(QStringLiteral("fault late-reply")), QStringLiteral("ok"));
    // Writes of earlier cases, announced and never waited for.
    while (m_sim.waitForEvent(QStringLiteral("received config"), 0)) {
    }
    QSignalSpy hints(m_window, &MainWindow::showHint);
    QProcess cli;
    cli.start(TestPaths::cli(),
              {QStringLiteral("--settings"),
               TestPaths::cliSettings(m_scene.filePath(QStringLiteral("settings.ini"))),
               QStringLiteral("send"), preset});

    // The CLI's write is in, its read-back request follows it at once.
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));
    m_window->sendData();
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kPresenceTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 10000);

    QCOMPARE(hints.at(0), (QList<QVariant>{true, true}));
    QCOMPARE(hintText(), QStringLiteral("Succeeded in sending data"));
    QVERIFY(!mismatchBox());
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
             cli.readAllStandardError().constData());
    QCOMPARE(m_sim.dumpImage().mid(7, 1000), data->imageData().mid(7, 1000));
    QCOMPARE(m_sim.command(QStringLiteral("fault none")), QStringLiteral("ok"));
}

QTEST_MAIN(tst_ConfidenceWithController)
#include "tst_ConfidenceWithController.moc"
