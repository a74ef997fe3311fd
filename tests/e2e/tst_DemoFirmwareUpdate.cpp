// What `quintrel-editor --demo` offers a newcomer: the demo rig (private JACK server,
// quintrel-sim with its update mode, private firmware server) and the editor's scene, and
// Help, About, "firmware updates" running the whole update to its success text.

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/demo/DemoFirmwareServer.h"
#include "app/demo/DemoRig.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/MyFtp.h"
#include "midi/DeviceExchange.h"
#include "support/EnglishScene.h"
#include "support/SceneDriver.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The single test drives the real window against the rig, so the fixture keeps an order: settings
// path and environment first, then the rig, then the window, with teardown in reverse.
class tst_DemoFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aboutThenFirmwareUpdatesRunsTheWholeUpdate();

private:
    QTemporaryDir m_dir;
    DemoRig m_demo;
    // Held by pointer because the window may only be built once the rig runs, and has to go before
    // the rig stops.
    std::unique_ptr<MainWindow> m_window;
};

void tst_DemoFirmwareUpdate::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    rememberEnglishScene(m_dir.path());
    // A name no live JACK server has, so the rig starts its own as on a newcomer's machine.
    qputenv("JACK_DEFAULT_SERVER", "quintrel-absent-" + QByteArray::number(qApp->applicationPid()));
    // Starting the rig points JACK_DEFAULT_SERVER at the server in use, so a window built earlier
    // would look for its controller on the absent one.
    QVERIFY(m_demo.start());
    m_window = std::make_unique<MainWindow>();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), 5000);
}

void tst_DemoFirmwareUpdate::cleanupTestCase()
{
    // The window goes while the rig's server and simulator still run; the other order would look
    // to it like a lost controller.
    m_window.reset();
    m_demo.stop();
}

void tst_DemoFirmwareUpdate::aboutThenFirmwareUpdatesRunsTheWholeUpdate()
{
    SceneDriver scene(*m_window);
    auto* update = qobject_cast<FirmwareUpdate*>(scene.contextObject("FirmwareUpdate"));
    auto* ftp = qobject_cast<MyFtp*>(scene.contextObject("Ftp"));
    QVERIFY(update && ftp);
    // Attached before any click, so index 0 below is the first outcome of this update.
    QSignalSpy outcomes(update, &FirmwareUpdate::transStatus);

    QVERIFY(QMetaObject::invokeMethod(scene.window(), "showAbout"));
    QObject* help = scene.object("helpDialog");
    QTRY_VERIFY_WITH_TIMEOUT(help->property("opened").toBool(), 3000);
    // The version comes from the controller's answer, which may arrive after the dialog has
    // opened, hence the polling.
    QTRY_COMPARE_WITH_TIMEOUT(scene.textOf("firmwareVer"), QString("Firmware:1.2.3"), 5000);
    scene.saveScreenshot("help-dialog.png");
    QCOMPARE(ftp->currentVersion(), QString("1.2.3"));
    QVERIFY(scene.click("btnUpdate"));

    // The confirm button appears only after the firmware server has been asked, so this wait
    // covers that exchange.
    QTRY_VERIFY_WITH_TIMEOUT(scene.isShown("btnSure"), 15000);
    scene.saveScreenshot("firmware-offer.png");
    QVERIFY(scene.textOf("textArea")
                .startsWith("Firmware name:" + DemoFirmwareServer::firmwareName() +
                            "\nVersion No.:" + DemoFirmwareServer::offeredVersion()));
    QVERIFY(scene.click("btnSure"));
    // Returns as soon as an outcome arrives; 60 s is only the upper limit for the whole transfer.
    QVERIFY(outcomes.wait(60000));
    QCOMPARE(outcomes.at(0).at(0).toBool(), true);
    QTRY_VERIFY(scene.isShown("textNewest"));
    QCOMPARE(scene.textOf("textNewest"), QString("Firmware upgrade succeeded!"));
    scene.saveScreenshot("firmware-succeeded.png");
    // The path given to AppSettings in initTestCase: the whole run, update included, must leave no
    // settings file there.
    QVERIFY(!QFile::exists(m_dir.filePath("settings.ini")));
}

QTEST_MAIN(tst_DemoFirmwareUpdate)
#include "tst_DemoFirmwareUpdate.moc"
