// Loads the editor's real scene through MainWindow and checks what a user sees first. With
// QUINTREL_SCREENSHOT_DIR set it also writes the rendered window there (tests/screenshot.sh).

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "support/EnglishScene.h"
#include "support/SceneItems.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Grows over the whole run and is never cleared, so a warning raised in one test stays for the
// checks that follow.
QStringList s_sceneWarnings;
// Set in initTestCase. collectSceneWarnings calls it without a null check, and cleanupTestCase
// puts it back.
QtMessageHandler s_previousHandler = nullptr;

// Every warning the scene documents raise counts: a broken binding is a broken page.
void collectSceneWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Criticals and fatals count as well as warnings. The path in the text picks out messages
    // about the scene's own documents, so a warning from elsewhere is only passed on.
    if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String("qrc:/qml/")))
        s_sceneWarnings << text;
    s_previousHandler(type, context, text);
}

// Renders the window's content through the scene graph, which works on every platform
// (the offscreen platform cannot read a window's backing store back).
QImage renderedContent(QQuickWindow* window)
{
    // The grab is asynchronous: the result has no image until the scene graph has rendered and
    // ready is emitted. A null pointer means that no grab could be started.
    const QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
    if (!result)
        return {};
    // The spy is connected before the event loop runs again, so the signal cannot slip by. A
    // timeout gives a null image, which callers have to check.
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000))
        return {};
    return result->image();
}

} // namespace

// The slots run in the order of their declaration and share one MainWindow, so a test that opens a
// popup also closes it for the next one. Moving sceneRaisedNoWarningsInUse up would leave the
// tests after it unchecked.
class tst_MainWindowScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sceneLoadsWithoutWarnings();
    void windowHasDesignSizeTimesScaleFactor();
    void windowCarriesApplicationIcon();
    void renderedWindowShowsBackgroundAndMenuBar();
    void menusOpenWithTheirEntries_data();
    void menusOpenWithTheirEntries();
    void languageMenuOpensFromHelpMenu();
    void padSwatchOpensColourDialog();
    void sceneRaisedNoWarningsInUse();

private:
    void saveScreenshot(QQuickWindow* window, const QString& name);

    // Holds the settings file. Members are destroyed in reverse order, so the directory outlives
    // the window.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_MainWindowScene::initTestCase()
{
    // Test mode and the environment come before the window is built, so that its construction
    // already sees them. Test mode turns the standard paths away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("JACK_NO_START_SERVER", "1");
    // A value from the caller wins; jack is only the default for an unset or empty variable.
    if (qEnvironmentVariableIsEmpty("QUINTREL_MIDI_API"))
        qputenv("QUINTREL_MIDI_API", "jack");
    AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
    rememberEnglishScene(m_dir.path());
    // Installed before the window exists, so that warnings raised while the scene loads are
    // collected too.
    s_previousHandler = qInstallMessageHandler(collectSceneWarnings);
    m_mainWindow = std::make_unique<MainWindow>();
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An exposed window need not have drawn anything yet. The requested update and the wait for
    // its swap make sure that one frame is through before the first test.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    QVERIFY(frames.wait(5000));
}

void tst_MainWindowScene::cleanupTestCase()
{
    m_mainWindow.reset();
    qInstallMessageHandler(s_previousHandler);
}

void tst_MainWindowScene::sceneLoadsWithoutWarnings()
{
    // Joining the texts puts every collected warning into the failure message, not just their
    // number.
    QVERIFY2(s_sceneWarnings.isEmpty(), qPrintable(s_sceneWarnings.join('\n')));
}

void tst_MainWindowScene::windowHasDesignSizeTimesScaleFactor()
{
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    QCOMPARE(window->title(), QStringLiteral("kalvorDesk2widonw"));
    QVERIFY(window->flags() & Qt::FramelessWindowHint);
    const double factor = m_mainWindow->getScreenScaleFactor();
    // Window sizes are whole pixels, so a rounded product may be off by up to one: at a factor of
    // 1.33, 1520 becomes 2021.6. The page's width is a double and has to match far more closely.
    QVERIFY(qAbs(window->width() - 1520 * factor) <= 1);
    QVERIFY(qAbs(window->height() - 780 * factor) <= 1);
    const auto* page = window->findChild<QQuickItem*>(QStringLiteral("mainPage"));
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QVERIFY(qAbs(page->width() - 1500 * factor) < 0.01);
}

void tst_MainWindowScene::windowCarriesApplicationIcon()
{
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    const QIcon icon = SceneItems::window(*m_mainWindow)->icon();
    QVERIFY(!icon.isNull());
    // QIcon returns a smaller pixmap when its images are smaller than the size asked for, so this
    // fails for an icon that only has images below 48 pixels.
    QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
}

void tst_MainWindowScene::renderedWindowShowsBackgroundAndMenuBar()
{
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    const QImage picture = renderedContent(window);
    QVERIFY(!picture.isNull());
    const double factor = m_mainWindow->getScreenScaleFactor();
    // Takes design coordinates, so the points below hold at every scale: with a factor of 1.5,
    // (960, 100) reads pixel (1440, 150).
    auto at = [&](int x, int y) {
        return picture.pixelColor(int(x * factor), int(y * factor));
    };
    QCOMPARE(at(960, 100).name(), QStringLiteral("#f0f0f0")); // window background
    QCOMPARE(at(700, 48).name(), QStringLiteral("#d9d9d9"));  // menu bar
    QCOMPARE(at(300, 110).name(), QStringLiteral("#e5e5e5")); // knob panel, above the knobs
    saveScreenshot(window, QStringLiteral("main.png"));

    // Emitting the window's own signals puts the scene into this state without a device. Nothing
    // is compared afterwards, only the picture is taken, and the test does not undo the signals
    // for those that follow.
    emit m_mainWindow->devStateChanged(true);
    emit m_mainWindow->showHint(true, true);
    QTest::qWait(300); // the hint fades in over 200 ms
    saveScreenshot(window, QStringLiteral("main-connected.png"));
}

void tst_MainWindowScene::menusOpenWithTheirEntries_data()
{
    // The first column is the object name the popup is looked up by, the second its exact entry
    // count, so a new menu entry needs a new number here.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("entries");
    QTest::newRow("File") << "fileMenu" << 8; // Recent Presets after Open
    QTest::newRow("Function") << "functionMenu" << 3;
    QTest::newRow("Help") << "helpMenu" << 4;
}

void tst_MainWindowScene::menusOpenWithTheirEntries()
{
    QFETCH(QString, menu);
    QFETCH(int, entries);
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    QObject* popup = window->findChild<QObject*>(menu);
    QVERIFY(popup);
    // invokeMethod returns false when the object has no such method, so a popup of the wrong type
    // fails here.
    QVERIFY(QMetaObject::invokeMethod(popup, "open"));
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("count").toInt(), entries);
    saveScreenshot(window, QStringLiteral("menu-%1.png").arg(menu));
    QVERIFY(QMetaObject::invokeMethod(popup, "close"));
    // A popup stays visible until its closing transition is over. Waiting for that keeps it out of
    // the next test's way.
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void tst_MainWindowScene::languageMenuOpensFromHelpMenu()
{
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    QObject* help = window->findChild<QObject*>(QStringLiteral("helpMenu"));
    QObject* language = window->findChild<QObject*>(QStringLiteral("languageMenu"));
    QVERIFY(help && language);
    QVERIFY(QMetaObject::invokeMethod(help, "open"));
    QTRY_VERIFY(help->property("opened").toBool());
    QQuickItem* entry = nullptr;
    // Index 3 is the last of the four entries that the Help row above counts.
    QVERIFY(
        QMetaObject::invokeMethod(help, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 3)));
    QVERIFY(entry);
    // The entries are made when the menu first opens; wait until the list has laid them out
    // (the fourth below the other three) before aiming at one.
    QTRY_VERIFY(entry->y() >= 3 * entry->height() - 1);
    const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    // A real click, rather than a call to open, also checks that the entry leads to the language
    // menu.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(language->property("opened").toBool());
    QCOMPARE(language->property("count").toInt(), 2);
    saveScreenshot(window, QStringLiteral("menu-languageMenu.png"));
    QVERIFY(QMetaObject::invokeMethod(help, "close"));
    QTRY_VERIFY(!help->property("visible").toBool());
}

// The colour dialog of the root document serves the pads' swatches, and its wheel paints
// in the real scene.
void tst_MainWindowScene::padSwatchOpensColourDialog()
{
    QQuickWindow* window = SceneItems::window(*m_mainWindow);
    QQuickItem* page = SceneItems::find(window->contentItem(), QStringLiteral("padPage0"));
    QVERIFY(page);
    // Each search starts from the item found before, so a swatch in another cell cannot be picked
    // up.
    QQuickItem* cell = SceneItems::find(page, QStringLiteral("padCell0"));
    QVERIFY(cell);
    QQuickItem* swatch = SceneItems::find(cell, QStringLiteral("swatch"));
    QVERIFY(swatch);
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("colorDialog"));
    QVERIFY(dialog);
    const QPointF centre = swatch->mapToScene(QPointF(swatch->width() / 2, swatch->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("keyIndex").toInt(), 12);
    // An opaque colour converts to its #rrggbb name, so both sides are compared as text.
    QCOMPARE(dialog->property("currentColor").toString(),
             swatch->property("color").value<QColor>().name());

    QQuickItem* wheel = SceneItems::find(window->contentItem(), QStringLiteral("colorWheel"));
    QVERIFY(wheel);
    // 100 design pixels right of the wheel's centre lies red.
    const double scale = wheel->width() / 300;
    // The wheel is 300 design pixels wide with its centre near (149, 149). At a width of 450 the
    // scale is 1.5 and the point lies at (373.5, 223.5).
    const QPointF red = wheel->mapToScene(QPointF(249 * scale, 149 * scale));
    const QImage picture = renderedContent(window);
    const QColor shown = picture.pixelColor(red.toPoint());
    // The bounds allow slight deviations: #f51408 passes, while #ff2000 fails because its green is
    // 32.
    QVERIFY2(shown.red() > 240 && shown.green() < 30 && shown.blue() < 30,
             qPrintable(shown.name()));
    saveScreenshot(window, QStringLiteral("color-dialog.png"));

    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Same check as after loading, but by now the list also holds whatever the tests in between have
// raised.
void tst_MainWindowScene::sceneRaisedNoWarningsInUse()
{
    QVERIFY2(s_sceneWarnings.isEmpty(), qPrintable(s_sceneWarnings.join('\n')));
}

void tst_MainWindowScene::saveScreenshot(QQuickWindow* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // Saving a null image returns false, so a failed grab ends up here as well. QVERIFY2 returns
    // only from this helper: the test is marked as failed, but its caller carries on.
    QVERIFY2(renderedContent(window).save(path), qPrintable(path));
    qInfo() << "Screenshot written to" << path;
}

// Creates a GUI application, which the window and its icon need.
QTEST_MAIN(tst_MainWindowScene)
#include "tst_MainWindowScene.moc"
