/*
 * Drives ImageHistory through edits made on a DataManagement object and compares whole images byte
 * for byte after undo and redo. The tests change the data directly, then call flush() so that the
 * pending change is recorded as a step before they count steps or undo. The remaining tests cover
 * which edits merge into one step, how many steps are kept, and when the image counts as modified.
 * init() builds a fresh pair of objects for each test.
 */
#include "model/DataManagement.h"
#include "model/ImageHistory.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {

using Change = std::function<void(DataManagement&)>;

// A reply or preset record whose settings differ from the defaults everywhere.
QByteArray patterned(int size, int seed)
{
    QByteArray bytes(size, '\0');
    // Values run from 0 to 99 and repeat after 100 bytes; with seed 3 they start 3, 10, 17.
    // Different seeds give different images.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) % 100);
    return bytes;
}

} // namespace
// Lets a test table hold a std::function in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(Change)

/// Every change of the image becomes a step that undo and redo take back and bring back byte
/// for byte, and the history knows whether the image differs from the one last saved.
class tst_ImageHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyChangeIsUndoneAndRedoneExactly_data();
    void everyChangeIsUndoneAndRedoneExactly();
    void dimmedColoursComeBackAtFullBrightness();
    void keystrokesInOneFieldAreOneStep();
    void anotherFieldStartsAStep();
    void anEditAfterAnUndoIsAStepOfItsOwn();
    void unchangedWritesMakeNoStep();
    void undoRefreshesEveryPage();
    void stepsAreBoundedButAtLeastTwoHundred();
    void modifiedAgainstTheLastSavedImage();

private:
    std::unique_ptr<DataManagement> m_data;
    // Declared after m_data, so it is destroyed before the object it was built on.
    std::unique_ptr<ImageHistory> m_history;
};

void tst_ImageHistory::init()
{
    // The old history has to go before its data is replaced in the next line.
    m_history.reset();
    m_data = std::make_unique<DataManagement>();
    // The defaults are loaded before the history exists, so that a test begins with no steps.
    m_data->initDefaultData();
    m_history = std::make_unique<ImageHistory>(*m_data);
}

void tst_ImageHistory::everyChangeIsUndoneAndRedoneExactly_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("pad edit") << Change([](DataManagement& d) { d.setPadInfo(5, "padData", 99); });
    QTest::newRow("pad colour") << Change(
        [](DataManagement& d) { d.setPadInfo(7, "padRGB", QString("#20ff40")); });
    QTest::newRow("knob edit") << Change([](DataManagement& d) { d.setBQMInfo(3, "bqmCh", 9); });
    QTest::newRow("fader edit") << Change(
        [](DataManagement& d) { d.setClipperInfo(2, "clipperAtData1", 77); });
    QTest::newRow("transport edit")
        << Change([](DataManagement& d) { d.setWalkingBeltInfo(1, "wbData", 12); });
    QTest::newRow("sequencer tempo")
        << Change([](DataManagement& d) { d.setWalkingSequencer("SeqTempo", 140); });
    // What the function page's Save of one group does: several batch operations at once.
    QTest::newRow("batch fill") << Change([](DataManagement& d) {
        // Four calls without a flush() between them; the test expects them to form a single step.
        d.setPadBatch(2, "note", false, "padData", 36);
        d.setPadBatch(2, "note", false, "padCh", 4);
        d.setPadBatchColor(2, "#ff0000");
        d.setBQMBatch(2, "cc", true, "bqmData", 50);
    });
    QTest::newRow("restore the default") << Change([](DataManagement& d) { d.initDefaultData(); });
    QTest::newRow("preset open") << Change(
        [](DataManagement& d) { d.loadPresetData(patterned(1010, 3)); });
    QTest::newRow("device read") << Change([](DataManagement& d) {
        const QByteArray reply = patterned(1008, 11);
        d.loadDeviceData(reply.constData(), reply.size());
    });
}

void tst_ImageHistory::everyChangeIsUndoneAndRedoneExactly()
{
    QFETCH(Change, change);
    // Starts away from the defaults, so that restoring them is a change as well.
    m_data->setPadInfo(0, "padData", 1);
    // Closes the preparing edit as a step of its own, so that the change under test cannot merge
    // with it.
    m_history->flush();
    const QByteArray before = m_data->imageData();
    change(*m_data);
    const QByteArray after = m_data->imageData();
    // Without this a row that changes nothing would pass the undo check below for no reason.
    QVERIFY(after != before);
    m_history->flush();
    // One step for the preparing edit and one for the change, however many calls the change made.
    QCOMPARE(m_history->stepCount(), 2);
    QVERIFY(m_history->canUndo());

    m_history->undo();
    QCOMPARE(m_data->imageData(), before);
    QVERIFY(m_history->canRedo());
    m_history->redo();
    QCOMPARE(m_data->imageData(), after);
    // Redoing the one undone step must leave nothing further to redo.
    QVERIFY(!m_history->canRedo());
}

void tst_ImageHistory::dimmedColoursComeBackAtFullBrightness()
{
    m_data->setPadInfo(0, "padRGB", QString("#ff8000"));
    m_history->flush();
    // The colour before dimming, which the image bytes no longer hold once the brightness is
    // lowered.
    const DataManagement::Color full = m_data->padBaseColor(0);
    m_data->setLum(1, 0.1f);
    m_history->flush();
    const QByteArray dimmed = m_data->imageData();
    m_data->setPadInfo(0, "padRGB", QString("#0000ff"));
    m_history->flush();
    m_history->undo();
    // Undo brings back the dimmed bytes; the next check covers the full colour, which has to be
    // restored beside them.
    QCOMPARE(m_data->imageData(), dimmed);
    // The dimmed bytes alone would give a darker hue; brightening again starts from the full
    // colour the pad had.
    QCOMPARE(m_data->padBaseColor(0), full);
    m_data->setLum(1, 1.0f);
    const QByteArray undimmed = m_data->imageData();
    // Setting the original colour again at full brightness must change nothing, which proves that
    // brightening had returned to exactly that colour.
    m_data->setPadInfo(0, "padRGB", QString("#ff8000"));
    QCOMPARE(m_data->imageData(), undimmed);
}

void tst_ImageHistory::keystrokesInOneFieldAreOneStep()
{
    const QByteArray before = m_data->imageData();
    for (int value : {1, 12, 127}) {
        m_data->setPadInfo(4, "padData", value);
        // Lets the event loop run between the keystrokes, as it does while someone types; that
        // alone must not split the step.
        QCoreApplication::processEvents();
    }
    m_history->flush();
    QCOMPARE(m_history->stepCount(), 1);
    // A single undo takes back 127, 12 and 1 together.
    m_history->undo();
    QCOMPARE(m_data->imageData(), before);
}

void tst_ImageHistory::anotherFieldStartsAStep()
{
    m_data->setPadInfo(4, "padData", 12);
    m_history->flush();
    m_data->setPadInfo(4, "padCh", 3);
    m_history->flush();
    // The same field as the first edit, but with another field's step in between, so it must not
    // join the first one.
    m_data->setPadInfo(4, "padData", 13);
    m_history->flush();
    QCOMPARE(m_history->stepCount(), 3);
}

void tst_ImageHistory::anEditAfterAnUndoIsAStepOfItsOwn()
{
    m_data->setPadInfo(4, "padData", 1);
    m_history->flush();
    m_data->setPadInfo(9, "padData", 2);
    m_history->flush();
    m_history->undo();
    const QByteArray afterFirst = m_data->imageData();
    // The same field as the step now on top. Merging into it would lose the state that the undo
    // had just returned to.
    m_data->setPadInfo(4, "padData", 5);
    m_history->flush();
    // The undone step on pad 9 is dropped; what remains is the first edit and the new one.
    QCOMPARE(m_history->stepCount(), 2);
    m_history->undo();
    QCOMPARE(m_data->imageData(), afterFirst);
}

void tst_ImageHistory::unchangedWritesMakeNoStep()
{
    const int note = m_data->getPadInfo(4).value("padData").toInt();
    // Writes back the value just read; the next line likewise loads defaults over defaults.
    m_data->setPadInfo(4, "padData", note);
    m_data->initDefaultData();
    m_history->flush();
    QCOMPARE(m_history->stepCount(), 0);
    QVERIFY(!m_history->canUndo());
}

void tst_ImageHistory::undoRefreshesEveryPage()
{
    m_data->setPadInfo(4, "padData", 1);
    m_history->flush();
    // Attached after the edit is flushed, so that it counts just the refreshes from undo and redo.
    QSignalSpy refreshes(m_data.get(), &DataManagement::s_updateDate);
    m_history->undo();
    QCOMPARE(refreshes.count(), 1);
    m_history->redo();
    QCOMPARE(refreshes.count(), 2);
}

void tst_ImageHistory::stepsAreBoundedButAtLeastTwoHundred()
{
    QVERIFY(ImageHistory::kStepLimit >= 200);
    const QByteArray first = m_data->imageData();
    QByteArray afterFirstStep;
    for (int step = 0; step < ImageHistory::kStepLimit + 50; ++step) {
        // Alternating fields, so that no two steps merge.
        m_data->setBQMInfo(step % 2, "bqmData", step % 100);
        m_history->flush();
        // Index 49 is the fiftieth step. With 50 steps more than the limit, the first 50 are
        // discarded, so this image is the oldest that can still be reached.
        if (step == 49)
            afterFirstStep = m_data->imageData();
    }
    QCOMPARE(m_history->stepCount(), ImageHistory::kStepLimit);
    while (m_history->canUndo())
        m_history->undo();
    // The oldest steps are gone: undoing ends where the kept ones begin.
    QCOMPARE(m_data->imageData(), afterFirstStep);
    // Confirms that the starting image is really out of reach.
    QVERIFY(m_data->imageData() != first);
}

void tst_ImageHistory::modifiedAgainstTheLastSavedImage()
{
    QSignalSpy changes(m_history.get(), &ImageHistory::stateChanged);
    QVERIFY(!m_history->isModified());
    m_data->setPadInfo(4, "padData", 1);
    m_history->flush();
    QVERIFY(m_history->isModified());
    QVERIFY(changes.count() > 0);
    // Makes the present image the one to compare with; the steps stay, as the undos below show.
    m_history->markSaved();
    QVERIFY(!m_history->isModified());
    m_data->setPadInfo(4, "padCh", 2);
    m_history->flush();
    QVERIFY(m_history->isModified());
    // Back to what was saved, by undoing.
    m_history->undo();
    QVERIFY(!m_history->isModified());
    // Goes back past the saved image, which is a difference again although it came from undoing.
    m_history->undo();
    QVERIFY(m_history->isModified());
}

QTEST_GUILESS_MAIN(tst_ImageHistory)
#include "tst_ImageHistory.moc"
