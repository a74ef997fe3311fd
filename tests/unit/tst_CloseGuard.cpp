/*
 * Runs CloseGuard against a real data image, undo history and preset session, with fakes in place
 * of the save dialog and the quit question. Each test edits a pad, asks to close, feeds an answer
 * to the fake prompt and then reads three results: the count of closes, the calls the fakes
 * received and whether the history still reports changes. init() rebuilds the objects before each
 * test, so only the temporary directory is shared between tests.
 */
#include "app/CloseGuard.h"
#include "app/PresetSession.h"
#include "model/DataManagement.h"
#include "model/ImageHistory.h"
#include "model/PresetFile.h"
#include "support/FakePresetDialogs.h"
#include "support/FakeQuitPrompt.h"

#include <QTemporaryDir>
#include <QtTest>

/// Closing the window with unsaved changes asks first; each answer does what it says.
class tst_CloseGuard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void closesWithoutAskingWhenNothingChanged();
    void saveWritesThePresetThenCloses();
    void cancelledSaveDialogKeepsTheWindow();
    void quitWithoutSavingCloses();
    void cancelChangesNothing();

private:
    bool askToClose();

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the guard goes before the session, history and
    // data it was built on. Keep this order.
    std::unique_ptr<DataManagement> m_data;
    std::unique_ptr<ImageHistory> m_history;
    std::unique_ptr<PresetSession> m_presets;
    std::unique_ptr<CloseGuard> m_guard;
    FakePresetDialogs* m_dialogs = nullptr;
    FakeQuitPrompt* m_prompt = nullptr;
    int m_closed = 0;
};

void tst_CloseGuard::init()
{
    // The guard and history go before the old data is replaced, because both were built on it.
    m_guard.reset();
    m_history.reset();
    m_data = std::make_unique<DataManagement>();
    m_data->initDefaultData();
    m_history = std::make_unique<ImageHistory>(*m_data);
    auto dialogs = std::make_unique<FakePresetDialogs>();
    // Ownership moves into the session two lines below; this raw pointer is kept to script and
    // inspect the fake.
    m_dialogs = dialogs.get();
    m_presets = std::make_unique<PresetSession>(std::move(dialogs));
    auto prompt = std::make_unique<FakeQuitPrompt>();
    m_prompt = prompt.get();
    m_guard = std::make_unique<CloseGuard>(*m_data, *m_history, *m_presets, std::move(prompt));
    m_closed = 0;
}

bool tst_CloseGuard::askToClose()
{
    // False means the question is still open; the callback counts the close that a later answer
    // lets through.
    return m_guard->mayClose([this] { ++m_closed; });
}

void tst_CloseGuard::closesWithoutAskingWhenNothingChanged()
{
    QVERIFY(askToClose());
    const int note = m_data->getPadInfo(3).value("padData").toInt();
    // Editing and then restoring the old note must count as no change, so the state is judged by
    // content.
    m_data->setPadInfo(3, "padData", 9);
    m_data->setPadInfo(3, "padData", note);
    QVERIFY(askToClose());
    QCOMPARE(m_prompt->asked, 0);
}

void tst_CloseGuard::saveWritesThePresetThenCloses()
{
    const QString path = m_dir.filePath(QStringLiteral("on-quit.stm"));
    // The path is queued first because answering Save opens the dialog at once.
    m_dialogs->saveAnswers << path;
    m_data->setPadInfo(3, "padData", 9);
    QVERIFY(!askToClose());
    QCOMPARE(m_prompt->asked, 1);
    QCOMPARE(m_closed, 0);
    QVERIFY(m_prompt->answer(QuitPrompt::Answer::Save));
    QCOMPARE(m_closed, 1);
    QByteArray record;
    QString reason;
    QVERIFY2(PresetFile::read(path, &record, &reason), qPrintable(reason));
    DataManagement reloaded;
    reloaded.loadPresetData(record);
    // Compares 1000 bytes from offset 7; bytes outside that range may differ.
    QCOMPARE(reloaded.imageData().mid(7, 1000), m_data->imageData().mid(7, 1000));
    QVERIFY(!m_history->isModified());
}

void tst_CloseGuard::cancelledSaveDialogKeepsTheWindow()
{
    m_data->setPadInfo(3, "padData", 9);
    QVERIFY(!askToClose());
    QVERIFY(m_prompt->answer(QuitPrompt::Answer::Save)); // and the file dialog is cancelled
    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(m_closed, 0);
    QVERIFY(m_history->isModified());
}

void tst_CloseGuard::quitWithoutSavingCloses()
{
    m_data->setPadInfo(3, "padData", 9);
    QVERIFY(!askToClose());
    QVERIFY(m_prompt->answer(QuitPrompt::Answer::Discard));
    QCOMPARE(m_closed, 1);
    QCOMPARE(m_dialogs->saveAsked, 0);
}

void tst_CloseGuard::cancelChangesNothing()
{
    m_data->setPadInfo(3, "padData", 9);
    const QByteArray image = m_data->imageData();
    QVERIFY(!askToClose());
    QVERIFY(m_prompt->answer(QuitPrompt::Answer::Cancel));
    QCOMPARE(m_closed, 0);
    QCOMPARE(m_dialogs->saveAsked, 0);
    QCOMPARE(m_data->imageData(), image);
    QVERIFY(m_history->isModified());
    // Asked again on the next close.
    QVERIFY(!askToClose());
    QCOMPARE(m_prompt->asked, 2);
}

QTEST_GUILESS_MAIN(tst_CloseGuard)
#include "tst_CloseGuard.moc"
