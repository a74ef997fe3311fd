// The editor's real scene in both languages: the remembered language at start, the switch of
// every text at once, and the Language menu's choice across a restart. With
// QUINTREL_SCREENSHOT_DIR set it also writes the Chinese window there (tests/screenshot.sh).

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "i18n/LanguageSetting.h"
#include "i18n/Trans.h"
#include "support/SceneItems.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// These names are what currentLanguage() returns and reTrans() takes. The setting file holds the
// codes "en" and "zh" instead, so the two must not be mixed.
const QString kEnglish = QStringLiteral("English");
const QString kChinese = QStringLiteral("简体中文");

// Fetches the translator the scene itself uses, from the root context property "Tran". The result
// is null if the property is absent or holds another type, which startEditor() checks.
Trans* transOf(MainWindow& mainWindow)
{
    return qobject_cast<Trans*>(mainWindow.engine()
                                    ->rootContext()
                                    ->contextProperty(QStringLiteral("Tran"))
                                    .value<QObject*>());
}

// A text the scene shows, by the objectName of its item and the property that holds it.
QString sceneText(MainWindow& mainWindow, const char* objectName, const char* property)
{
    // The search goes down through all QObject children, so menus and actions are found as well as
    // visible items. A missing object yields a text such as "<no fileMenu>", which makes the
    // comparison fail with the name in its message instead of following a null pointer.
    const QObject* object =
        SceneItems::window(mainWindow)->findChild<QObject*>(QString::fromLatin1(objectName));
    return object ? object->property(property).toString()
                  : QStringLiteral("<no %1>").arg(QLatin1String(objectName));
}

} // namespace

// The tests share one order of steps: remember() writes the language code, startEditor() builds a
// window that takes it up, then the texts are read from the live scene. A code written after the
// window is built would not test the start.
class tst_SceneLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsInRememberedLanguage_data();
    void startsInRememberedLanguage();
    void switchTranslatesEveryTextAtOnce_data();
    void switchTranslatesEveryTextAtOnce();
    void languageMenuChoiceSurvivesRestart_data();
    void languageMenuChoiceSurvivesRestart();
    void chineseWindowRendered();

private:
    void startEditor();
    void remember(const QString& code);
    void saveScreenshot(const QString& name);

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_SceneLanguage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Keeps the JACK library from launching a server by itself. JACK is only the default here: a
    // QUINTREL_MIDI_API already set in the environment is left as it is.
    qputenv("JACK_NO_START_SERVER", "1");
    if (qEnvironmentVariableIsEmpty("QUINTREL_MIDI_API"))
        qputenv("QUINTREL_MIDI_API", "jack");
    QVERIFY(m_dir.isValid());
    // Both paths must be set before the first MainWindow is built, so that the tests use neither
    // file of the user. They are two separate files with similar names: settings.ini for
    // AppSettings, setting.ini for the language.
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    LanguageSetting::setFilePath(m_dir.filePath(QStringLiteral("setting.ini")));
}

void tst_SceneLanguage::init()
{
    // Each test, and each data row, starts with no remembered language. The result is ignored
    // because the file need not exist, as before the first test.
    QFile::remove(LanguageSetting::filePath());
}

void tst_SceneLanguage::cleanup()
{
    // QtTest calls this after a failed test too, so a window never outlives its test.
    m_mainWindow.reset();
}

void tst_SceneLanguage::startEditor()
{
    // The old window must be gone before the new one is built. Assigning alone would construct the
    // second while the first still lives, which is no true restart.
    m_mainWindow.reset();
    m_mainWindow = std::make_unique<MainWindow>();
    QVERIFY(SceneItems::window(*m_mainWindow));
    QVERIFY(transOf(*m_mainWindow));
}

void tst_SceneLanguage::remember(const QString& code)
{
    // A null string means that no setting is written at all, which is the "no setting" row. An
    // empty string that is not null would still be written.
    if (!code.isNull())
        LanguageSetting::write(code);
}

void tst_SceneLanguage::startsInRememberedLanguage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    // Without a remembered language the editor is expected to start in Chinese, the same as with
    // "zh".
    QTest::newRow("no setting") << QString() << kChinese << "未发现设备";
    QTest::newRow("en") << "en" << kEnglish << "No device found";
    QTest::newRow("zh") << "zh" << kChinese << "未发现设备";
}

void tst_SceneLanguage::startsInRememberedLanguage()
{
    QFETCH(QString, setting);
    QFETCH(QString, language);
    QFETCH(QString, label);
    remember(setting);
    startEditor();
    QCOMPARE(transOf(*m_mainWindow)->currentLanguage(), language);
    QCOMPARE(sceneText(*m_mainWindow, "connectLabel", "text"), label);
}

void tst_SceneLanguage::switchTranslatesEveryTextAtOnce_data()
{
    QTest::addColumn<QByteArray>("objectName");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("indicator") << QByteArray("connectLabel") << QByteArray("text")
                               << "No device found"
                               << "未发现设备";
    QTest::newRow("menu title") << QByteArray("fileMenu") << QByteArray("title") << "File"
                                << "文件";
    QTest::newRow("menu entry") << QByteArray("actionSend") << QByteArray("text")
                                << "Send To Hardware"
                                << "发送到硬件";
    QTest::newRow("sub-menu") << QByteArray("languageMenu") << QByteArray("title") << "Language"
                              << "语言";
    QTest::newRow("bank tab") << QByteArray("tab3") << QByteArray("text") << "BANK C"
                              << "C 库";
}

void tst_SceneLanguage::switchTranslatesEveryTextAtOnce()
{
    QFETCH(QByteArray, objectName);
    QFETCH(QByteArray, property);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    remember(QStringLiteral("en"));
    startEditor();
    Trans* trans = transOf(*m_mainWindow);
    QCOMPARE(sceneText(*m_mainWindow, objectName, property), english);
    // The text is read straight after each switch, with no return to the event loop between, so
    // the scene's bindings must have been updated by the time reTrans() returns. Switching back to
    // English shows that the change works both ways in one window.
    trans->reTrans(kChinese);
    QCOMPARE(sceneText(*m_mainWindow, objectName, property), chinese);
    trans->reTrans(kEnglish);
    QCOMPARE(sceneText(*m_mainWindow, objectName, property), english);
}

void tst_SceneLanguage::languageMenuChoiceSurvivesRestart_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    // Each row starts in the other language, so the menu entry has something to change and the
    // result cannot come from the start setting.
    QTest::newRow("English") << "zh"
                             << "actionEnglish" << kEnglish << "No device found";
    QTest::newRow("Chinese") << "en"
                             << "actionChinese" << kChinese << "未发现设备";
}

void tst_SceneLanguage::languageMenuChoiceSurvivesRestart()
{
    QFETCH(QString, setting);
    QFETCH(QString, action);
    QFETCH(QString, language);
    QFETCH(QString, label);
    remember(setting);
    startEditor();
    QObject* entry = SceneItems::window(*m_mainWindow)->findChild<QObject*>(action);
    QVERIFY(entry);
    // Triggers the entry by method name, as a click in the menu would, without opening the menu.
    // invokeMethod returns false if the object has no such method.
    QVERIFY(QMetaObject::invokeMethod(entry, "trigger"));
    QCOMPARE(transOf(*m_mainWindow)->currentLanguage(), language);
    QCOMPARE(sceneText(*m_mainWindow, "connectLabel", "text"), label);

    // remember() is not called again: the second window can know the language only from what the
    // menu entry stored.
    startEditor();
    QCOMPARE(transOf(*m_mainWindow)->currentLanguage(), language);
    QCOMPARE(sceneText(*m_mainWindow, "connectLabel", "text"), label);
}

void tst_SceneLanguage::chineseWindowRendered()
{
    remember(QStringLiteral("en"));
    startEditor();
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    // The scene must be on screen before it can be grabbed, as an unexposed window need not
    // render.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    transOf(*m_mainWindow)->reTrans(kChinese);
    // Raising the signal directly brings up the failure hint without any device or transfer. Its
    // text must follow the language just switched to, not the one from the start.
    emit m_mainWindow->showHint(true, false);
    QCOMPARE(sceneText(*m_mainWindow, "hintText", "text"), QStringLiteral("发送数据失败"));
    QTest::qWait(300); // the hint fades in over 200 ms
    saveScreenshot(QStringLiteral("main-zh.png"));

    QObject* help = window->findChild<QObject*>(QStringLiteral("helpMenu"));
    QVERIFY(help);
    QVERIFY(QMetaObject::invokeMethod(help, "open"));
    // The menu counts as opened only once its opening transition has ended, so the property is
    // polled rather than read once. A grab made earlier could show it half drawn.
    QTRY_VERIFY(help->property("opened").toBool());
    saveScreenshot(QStringLiteral("menu-helpMenu-zh.png"));
    QVERIFY(QMetaObject::invokeMethod(help, "close"));
}

void tst_SceneLanguage::saveScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    // With the variable unset or empty nothing is written, and the calling test still checks the
    // texts and the menu.
    if (dir.isEmpty())
        return;
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    // The grab is asynchronous: the image is filled in only when ready is emitted, and the result
    // must be kept alive until then. The event loop does not run before wait(), so the spy cannot
    // miss the signal.
    const QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
    QVERIFY(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(5000));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // The image format follows from the suffix of the name, here .png.
    QVERIFY2(result->image().save(path), qPrintable(path));
    qInfo() << "Screenshot written to" << path;
}

QTEST_MAIN(tst_SceneLanguage)
#include "tst_SceneLanguage.moc"
