/*
 * Drives the batch-assign page with synthesized mouse and key events, then compares the image the
 * simulator stores with an expected one built from a dump taken beforehand. m_scene supplies the
 * simulator, the main window and the scene window, so its start() has to succeed before a test
 * method touches them. The helpers look up QML items by name and turn item coordinates into window
 * clicks. The order in the test matters: initial read, first dump, page edits, send, wait for the
 * simulator's event, second dump.
 */
#include "app/MainWindow.h"
#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"
#include "support/SceneItems.h"
#include "support/SceneWithController.h"
#include "support/Waits.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Layout = ConfigImageLayout;

const int kPresenceTimeoutMs = Waits::midiAnswerMs;
// Offset of the channel inside one pad record; the byte counts from 1, so list index 9 on the page
// is stored as 10.
const int kChannelByte = 2;

// Compares the settings range alone, so header and end bytes of the image play no part. Both
// arrays must reach Layout::SettingsEnd, which the caller ensures by checking their sizes first.
// The offsets come out in ascending order, and the caller's list has to be in that order too.
QList<int> differingOffsets(const QByteArray& a, const QByteArray& b)
{
    QList<int> offsets;
    for (int i = Layout::SettingsBegin; i < Layout::SettingsEnd; ++i) {
        if (a.at(i) != b.at(i))
            offsets << i;
    }
    return offsets;
}

} // namespace

/// The batch-assign page against quintrel-sim over a private JACK server: a bank filled on
/// the page, then sent from the main page, is what the controller stores.
class tst_FunctionPageWithController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bankFilledOnThePageReachesTheController();

private:
    QQuickWindow* sceneWindow() const;
    // Returns null after a warning when nothing is found, so callers check the result before using
    // it.
    QQuickItem* item(QQuickItem* root, const char* name);
    void click(QQuickItem* target, QPointF at);
    void clickFreeArea(QQuickItem* box);
    void triggerAction(const char* name);
    void saveScreenshot(const QString& name);

    SceneWithController m_scene;
    // A reference into m_scene, which is why m_scene has to be declared first.
    SimProcess& m_sim = m_scene.sim();
    // Borrowed from m_scene, and null until initTestCase() has started the scene.
    MainWindow* m_window = nullptr;
};

void tst_FunctionPageWithController::initTestCase()
{
    QVERIFY(m_scene.start());
    m_window = m_scene.window();
}

void tst_FunctionPageWithController::cleanupTestCase()
{
    m_scene.stop();
}

QQuickWindow* tst_FunctionPageWithController::sceneWindow() const
{
    return m_scene.sceneWindow();
}

QQuickItem* tst_FunctionPageWithController::item(QQuickItem* root, const char* name)
{
    QQuickItem* found = SceneItems::find(root, QString::fromLatin1(name));
    if (!found)
        qWarning() << "no item" << name;
    return found;
}

void tst_FunctionPageWithController::click(QQuickItem* target, QPointF at)
{
    // The mouse event goes to the window, so the point is mapped from the item's own coordinates
    // to the scene's and rounded to whole pixels.
    QTest::mouseClick(sceneWindow(), Qt::LeftButton, {}, target->mapToScene(at).toPoint());
}

// Below and right of the box's fields: where a click selects the box.
void tst_FunctionPageWithController::clickFreeArea(QQuickItem* box)
{
    click(box, QPointF(box->width() - 4, box->height() - 4));
}

void tst_FunctionPageWithController::triggerAction(const char* name)
{
    QObject* action = sceneWindow()->findChild<QObject*>(QString::fromLatin1(name));
    QVERIFY2(action, name);
    // Invoked by name through the meta-object, so the test needs no C++ type for the QML action.
    QVERIFY(QMetaObject::invokeMethod(action, "trigger"));
}

void tst_FunctionPageWithController::bankFilledOnThePageReachesTheController()
{
    QQuickWindow* window = sceneWindow();
    QQuickItem* content = window->contentItem();
    // The configuration the controller held at start is in the editor (its pad 1 note is 60).
    QTRY_COMPARE_WITH_TIMEOUT(m_window->dataManagement()->getPadInfo(0).value("padData").toInt(),
                              60, kPresenceTimeoutMs);
    // Dumped before the page is touched: this is the baseline for both the list of differences and
    // the expected image.
    const QByteArray before = m_sim.dumpImage();
    QCOMPARE(before.size(), Layout::ImageSize);

    triggerAction("actionFunction");
    QQuickItem* page = item(content, "functionPage");
    QVERIFY(page && page->isVisible());
    QQuickItem* group = item(page, "groupA");
    QVERIFY(group);
    QQuickItem* noteBox = item(group, "padsNoteBox");
    QVERIFY(noteBox);
    clickFreeArea(noteBox);
    QVERIFY(noteBox->property("checked").toBool());
    QQuickItem* start = item(item(group, "padsNoteStart"), "numberInput");
    QVERIFY(start);
    click(start, QPointF(start->width() / 2, start->height() / 2));
    // Selects the number already in the field, so that typing 3 and 6 replaces it with 36 instead
    // of adding digits to it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, '3');
    QTest::keyClick(window, '6');
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem* channel = item(group, "padsNoteChannel");
    QVERIFY(channel);
    channel->setProperty("currentIndex", 9);
    QQuickItem* save = item(group, "saveButton");
    QVERIFY(save);
    click(save, QPointF(10, 9));
    saveScreenshot(QStringLiteral("function-page.png"));

    QQuickItem* back = item(page, "backButton");
    QVERIFY(back);
    click(back, QPointF(700, 12));
    QVERIFY(!page->isVisible());
    QQuickItem* mainPage = item(content, "mainPage");
    QVERIFY(mainPage && mainPage->isVisible());
    triggerAction("actionSend");
    // The dump below has to wait for this event, or it could still show the old configuration.
    QVERIFY(m_sim.waitForEvent(QStringLiteral("received config")));

    // Writing to this copy detaches it, so before keeps the original bytes for the comparison.
    QByteArray expected = before;
    QList<int> filled;
    for (int pad = 0; pad < Layout::PadsPerBank; ++pad) {
        const int record = Layout::padRecord(pad);
        expected[record + Layout::TypeByte] = 0;
        // Notes run upwards from the typed start: pad 0 gets 36, pad 1 gets 37, and the sixteenth
        // pad gets 51.
        expected[record + Layout::DataByte] = char(36 + pad);
        expected[record + kChannelByte] = 10;
        // The type byte is left out of this list: the pads already were notes, so a change there
        // would count as an unexpected difference.
        filled << record + Layout::DataByte << record + kChannelByte;
    }
    const QByteArray after = m_sim.dumpImage();
    QCOMPARE(after.size(), Layout::ImageSize);
    // The simulator's pads were notes 60 to 75 on channel 2: the numbers and channels change.
    QCOMPARE(differingOffsets(before, after), filled);
    // The check above proves which bytes changed; this one proves their new values.
    QCOMPARE(after.mid(Layout::SettingsBegin, Layout::SettingsSize),
             expected.mid(Layout::SettingsBegin, Layout::SettingsSize));
}

void tst_FunctionPageWithController::saveScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The grab finishes asynchronously, so the result is held here until its ready signal arrives
    // and the image can be read.
    const QSharedPointer<QQuickItemGrabResult> result = sceneWindow()->contentItem()->grabToImage();
    QVERIFY(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(5000));
    QDir().mkpath(dir);
    QVERIFY(result->image().save(dir + QLatin1Char('/') + name));
}

QTEST_MAIN(tst_FunctionPageWithController)
#include "tst_FunctionPageWithController.moc"
