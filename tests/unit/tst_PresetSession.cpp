/*
 * Checks what saving and opening a preset do to the files, the image, the remembered save path,
 * the log and the user's dialogs. PresetSession gets a FakePresetDialogs, which answers with paths
 * queued by the test and records the questions and errors it receives; MessageCapture collects the
 * log lines. DataManagement is handed to each call, so a test can change settings between two
 * saves and compare the file with the current image. The last test uses the real
 * WidgetPresetDialogs to check how its error box behaves.
 */
#include "app/PresetSession.h"
#include "app/WidgetPresetDialogs.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "model/PresetInput.h"
#include "model/PresetJson.h"
#include "support/BadPresetDocuments.h"
#include "support/FakePresetDialogs.h"
#include "support/MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_PresetSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void saveAsksOnceThenReusesPath();
    void saveAsAlwaysAsks();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void openFileKeepsSavePath();
    void openCancelledChangesNothing();
    void openUnreadableLeavesImage();
    void openChecksTheFile_data();
    void openChecksTheFile();
    void openReadsAJsonDocument_data();
    void openReadsAJsonDocument();
    void openRefusesABadJsonDocument_data();
    void openRefusesABadJsonDocument();
    void openDialogOffersBothForms();
    void failedSaveTellsUser_data();
    void failedSaveTellsUser();
    void errorBoxIsWindowModalAndDoesNotBlock_data();
    void errorBoxIsWindowModalAndDoesNotBlock();

private:
    QStringList filesInDir() const { return QDir(m_dir->path()).entryList(QDir::Files); }
    // Built anew from the current image at each call. A test that needs the earlier state has to
    // keep the result before it changes a setting.
    QByteArray recordOfImage() const { return PresetFile::buildRecord(m_data->imageData()); }

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<DataManagement> m_data;
    FakePresetDialogs* m_dialogs = nullptr; // owned by m_session
    QScopedPointer<PresetSession> m_session;
};

void tst_PresetSession::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_PresetSession::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_data.reset(new DataManagement);
    m_data->initDefaultData();
    auto dialogs = std::make_unique<FakePresetDialogs>();
    // Taken before the move below, which leaves the local pointer empty. It stays valid until the
    // next init() replaces the session, and by then it already points to the new fake.
    m_dialogs = dialogs.get();
    m_session.reset(new PresetSession(std::move(dialogs)));
}

void tst_PresetSession::saveAsksOnceThenReusesPath()
{
    const QString path = m_dir->filePath("a.stm");
    m_dialogs->saveAnswers = QStringList{path};
    MessageCapture messages;
    m_session->save(*m_data);
    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(m_session->filePath(), path);
    QCOMPARE(readAll(path), recordOfImage());
    // The whole log is compared, so a further line of any kind would fail the test.
    QCOMPARE(messages.lines(), QStringList{"m_filePath \"" + path + "\""});

    // Makes the second save differ from the first; otherwise a save that wrote nothing would go
    // unnoticed.
    m_data->setWalkingSequencer("SeqTempo", 90);
    m_session->save(*m_data);
    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(readAll(path), recordOfImage());
    QVERIFY(m_dialogs->saveErrors.isEmpty());
}

void tst_PresetSession::saveAsAlwaysAsks()
{
    const QString first = m_dir->filePath("first.stm");
    const QString second = m_dir->filePath("second.stm");
    m_dialogs->saveAnswers = QStringList{first, second};
    m_session->saveAs(*m_data);
    // Kept now because the next line changes the image. It later shows that the first file was not
    // written again.
    const QByteArray firstRecord = recordOfImage();
    m_data->setBQMInfo(0, "bqmCh", 5);
    m_session->saveAs(*m_data);
    QCOMPARE(m_dialogs->saveAsked, 2);
    QCOMPARE(m_session->filePath(), second);
    QCOMPARE(readAll(first), firstRecord);
    QCOMPARE(readAll(second), recordOfImage());

    // A plain save now goes to the path chosen last, without asking.
    m_data->setBQMInfo(0, "bqmCh", 6);
    m_session->save(*m_data);
    QCOMPARE(m_dialogs->saveAsked, 2);
    QCOMPARE(readAll(second), recordOfImage());
    QCOMPARE(readAll(first), firstRecord);
}

void tst_PresetSession::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("save") << false;
    QTest::newRow("saveAs") << true;
}

void tst_PresetSession::cancelWritesNothing()
{
    QFETCH(bool, saveAs);
    if (saveAs) {
        // A cancelled "Save As" also forgets the path of the previous save.
        m_dialogs->saveAnswers = QStringList{m_dir->filePath("earlier.stm"), QString()};
        // Uses up the first answer and really saves, so there is a path to forget. The empty
        // answer behind it is the cancel that follows.
        m_session->saveAs(*m_data);
        // Removed so that the folder is empty before the cancelled call, and a file found
        // afterwards can only be its work.
        QVERIFY(QFile::remove(m_dir->filePath("earlier.stm")));
    }
    MessageCapture messages;
    if (saveAs)
        m_session->saveAs(*m_data);
    else
        m_session->save(*m_data);
    QCOMPARE(m_session->filePath(), QString());
    QVERIFY(filesInDir().isEmpty());
    QVERIFY(m_dialogs->saveErrors.isEmpty());
    QVERIFY(messages.lines(QtWarningMsg).isEmpty());

    // The next save asks again.
    const int asked = m_dialogs->saveAsked;
    // The count rises by one in both rows: the cancelled call left no path that the save could
    // reuse.
    m_dialogs->saveAnswers = QStringList{m_dir->filePath("later.stm")};
    m_session->save(*m_data);
    QCOMPARE(m_dialogs->saveAsked, asked + 1);
    QCOMPARE(filesInDir(), QStringList{"later.stm"});
}

void tst_PresetSession::openFileKeepsSavePath()
{
    const QString saved = m_dir->filePath("saved.stm");
    m_dialogs->saveAnswers = QStringList{saved};
    m_session->save(*m_data);
    const QByteArray defaultRecord = recordOfImage();

    // Another preset with changed settings, opened after the save.
    const QString other = m_dir->filePath("other.stm");
    m_data->setPadBatch(4, "pc", false, "padData", 7);
    const QByteArray otherRecord = recordOfImage();
    QString reason;
    // Written through PresetFile and not through the session, whose save path would otherwise move
    // to this file.
    QVERIFY(PresetFile::write(other, m_data->imageData(), &reason));
    // Without this the image would already equal the file, and the load could not be seen.
    m_data->initDefaultData();

    m_dialogs->openAnswers = QStringList{other};
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    m_session->openFile(*m_data);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(recordOfImage(), otherRecord);
    QCOMPARE(m_session->filePath(), saved);
    QCOMPARE(messages.lines(), QStringList{"filePath \"" + other + "\""});

    // Saving writes to the last saved path, not to the opened file.
    m_data->setPadInfo(0, "padCh", 2);
    m_session->save(*m_data);
    QCOMPARE(m_dialogs->saveAsked, 1);
    QCOMPARE(readAll(saved), recordOfImage());
    QCOMPARE(readAll(other), otherRecord);
    // Rules out that the file still holds what the first save wrote.
    QVERIFY(readAll(saved) != defaultRecord);
}

void tst_PresetSession::openCancelledChangesNothing()
{
    // One setting is changed by hand, so the image compared below holds more than what
    // initDefaultData put there.
    m_data->setPadInfo(5, "padData", 1);
    const QByteArray before = m_data->imageData();
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    // No answer has been queued, which the fake treats as a cancelled dialog.
    m_session->openFile(*m_data);
    QCOMPARE(m_dialogs->openAsked, 1);
    QCOMPARE(m_data->imageData(), before);
    QCOMPARE(updated.count(), 0);
}

void tst_PresetSession::openUnreadableLeavesImage()
{
    m_data->setPadInfo(5, "padData", 1);
    const QByteArray before = m_data->imageData();
    m_dialogs->openAnswers = QStringList{m_dir->filePath("missing.stm")};
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    m_session->openFile(*m_data);
    QCOMPARE(m_data->imageData(), before);
    QCOMPARE(updated.count(), 0);
    // A file that cannot be read is only logged: the two checks below expect no error dialog.
    // Contents that are refused do reach the user, as openChecksTheFile shows.
    QCOMPARE(messages.lines(QtWarningMsg).size(), 1);
    QVERIFY(messages.lines(QtWarningMsg).first().startsWith("无法打开文件: "));
    QVERIFY(m_dialogs->saveErrors.isEmpty());
    QVERIFY(m_dialogs->openErrors.isEmpty());
}

void tst_PresetSession::openChecksTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: the file loads
    QTest::addColumn<QString>("notice"); // the warning line, %1 the path

    // A sound preset of a changed configuration, so that a load shows in the image.
    DataManagement changed;
    changed.initDefaultData();
    changed.setPadBatch(3, "cc", false, "padData", 40);
    changed.setWalkingSequencer("SeqTempo", 200);
    const QByteArray valid = PresetFile::buildRecord(changed.imageData());
    // Returns a copy of the sound record with one byte replaced, so each row departs from a
    // loadable file in a single place.
    auto with = [&valid](int offset, int value) {
        QByteArray content = valid;
        content[offset] = char(value);
        return content;
    };
    // The markers are filled in two steps, as arg() replaces the lowest one left. The byte count
    // goes into %1 here, and the path into %2 in the test, where it is the lowest remaining.
    const QString shortNotice =
        "preset %2 is %1 bytes short; the settings they would hold load as 0";

    QTest::newRow("empty") << QByteArray() << "The file is empty."
                           << "preset not loaded: %1 - The file is empty.";
    // Too short to hold the tag, so it is refused. From 10 bytes on, a short file loads with a
    // warning instead.
    QTest::newRow("5 bytes") << valid.left(5)
                             << "The file ends after 5 of the 10 bytes of a preset's tag."
                             << "preset not loaded: %1 - The file ends after 5 of the 10 bytes "
                                "of a preset's tag.";
    // The tag without a single setting is the shortest file that loads: 1010 - 10 = 1000 bytes
    // short.
    QTest::newRow("tag only") << valid.left(10) << "" << shortNotice.arg(1000);
    QTest::newRow("tag and curve") << valid.left(11) << "" << shortNotice.arg(999);
    // Byte 10 is the first after the tag and byte 1009 the last of the record, so this row and the
    // next mark both ends of the checked range.
    QTest::newRow("0x80 at the first setting")
        << with(10, 0x80) << "Byte 10 of the file is 0x80; a setting is never above 0x7F."
        << "preset not loaded: %1 - Byte 10 of the file is 0x80; a setting is never above 0x7F.";
    QTest::newRow("0x80 at the last setting")
        << with(1009, 0x80) << "Byte 1009 of the file is 0x80; a setting is never above 0x7F."
        << "preset not loaded: %1 - Byte 1009 of the file is 0x80; a setting is never above "
           "0x7F.";
    // Short by 410 bytes and with a bad value: the value decides. The file is refused, and the
    // notice about its length does not appear.
    QTest::newRow("0xFF in a short file")
        << with(500, 0xFF).left(600)
        << "Byte 500 of the file is 0xFF; a setting is never above 0x7F."
        << "preset not loaded: %1 - Byte 500 of the file is 0xFF; a setting is never above 0x7F.";
    // The range check leaves the tag out, so this loads without a warning.
    QTest::newRow("0xFF in the tag") << with(3, 0xFF) << ""
                                     << "";
    // Bytes from 1010 on are neither checked nor loaded.
    QTest::newRow("0xFF after the record") << valid + QByteArray(100, char(0xFF)) << ""
                                           << "";
    QTest::newRow("full valid file") << valid << ""
                                     << "";
}

void tst_PresetSession::openChecksTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(QString, notice);
    const QString path = m_dir->filePath("opened.stm");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    // Closing flushes the buffered bytes; openFile would otherwise find the file still empty.
    file.close();

    m_data->setPadInfo(5, "padData", 1);
    const QByteArray before = m_data->imageData();
    m_dialogs->openAnswers = QStringList{path};
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    m_session->openFile(*m_data);

    const QStringList warnings = messages.lines(QtWarningMsg);
    // An empty notice demands that nothing at all is logged as a warning.
    QCOMPARE(warnings, notice.isEmpty() ? QStringList() : QStringList{notice.arg(path)});
    // A refusal must leave no trace in the model: same image and no update signal. The user gets
    // the reason in a dialog, the log gets it with the path.
    if (!reason.isEmpty()) {
        QCOMPARE(m_data->imageData().toHex(' '), before.toHex(' '));
        QCOMPARE(updated.count(), 0);
        QCOMPARE(m_dialogs->openErrors.size(), 1);
        QCOMPARE(m_dialogs->openErrors.first().first, path);
        QCOMPARE(m_dialogs->openErrors.first().second, reason);
        return;
    }
    // An accepted file is expected as read() delivers it: cut to 1010 bytes, or filled up with
    // zeros.
    QByteArray record = content.left(1010);
    record.append(QByteArray(1010 - record.size(), '\0'));
    QCOMPARE(m_data->imageData().mid(7, 1000).toHex(' '), record.mid(10).toHex(' '));
    QCOMPARE(updated.count(), 1);
    QVERIFY(m_dialogs->openErrors.isEmpty());
}

void tst_PresetSession::openReadsAJsonDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before"); // put in front of the document
    QTest::newRow("backup.json") << "backup.json" << QByteArray();
    // White space in front must not hide the opening brace from the check that tells JSON from a
    // record.
    QTest::newRow("after blank lines") << "backup.json" << QByteArray("\r\n\n\t ");
    // The contents decide, not the name.
    QTest::newRow("named .stm") << "backup.stm" << QByteArray();
}

void tst_PresetSession::openReadsAJsonDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    m_data->setPadBatch(3, "cc", false, "padData", 40);
    m_data->setPadInfo(20, "padCh", 9);
    // Both the expected record and the document are taken from the changed image before it returns
    // to the defaults.
    const QByteArray expected = recordOfImage();
    QString error;
    const QByteArray document = PresetJson::toJson(m_data->imageData(), &error);
    QVERIFY2(!document.isEmpty(), qPrintable(error));
    const QString path = m_dir->filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before + document);
    file.close();
    m_data->initDefaultData();

    m_dialogs->openAnswers = QStringList{path};
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    QVERIFY(m_session->openFile(*m_data));

    QCOMPARE(recordOfImage().toHex(' '), expected.toHex(' '));
    QCOMPARE(updated.count(), 1);
    QVERIFY(messages.lines(QtWarningMsg).isEmpty());
    QVERIFY(m_dialogs->openErrors.isEmpty());
}

void tst_PresetSession::openRefusesABadJsonDocument_data()
{
    BadPresetDocuments::addRows();
}

void tst_PresetSession::openRefusesABadJsonDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);
    // The shared rows include documents that do not begin as JSON. openFile would judge those as
    // records and give other reasons, so the expected texts would not fit. The skip ends the
    // current row only.
    if (!PresetInput::isJsonDocument(document))
        QSKIP("A file that does not start with \"{\" is taken for a preset record");
    const QString path = m_dir->filePath("bad.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    m_data->setPadInfo(5, "padData", 1);
    const QByteArray before = m_data->imageData();

    m_dialogs->openAnswers = QStringList{path};
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    QVERIFY(!m_session->openFile(*m_data));

    QCOMPARE(m_data->imageData().toHex(' '), before.toHex(' '));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(m_dialogs->openErrors.size(), 1);
    QCOMPARE(m_dialogs->openErrors.first().first, path);
    const QString reason = m_dialogs->openErrors.first().second;
    QVERIFY2(reason.startsWith("The file is a JSON document, but not a whole preset in the form "
                               "the editor writes:\n"),
             qPrintable(reason));
    // Below the general sentence the reason must carry the details, such as the setting's name,
    // that fromJson reported.
    for (const QString& text : expected)
        QVERIFY2(reason.contains(text), qPrintable(reason));
    QCOMPARE(messages.lines(QtWarningMsg).size(), 1);
    QVERIFY(messages.lines(QtWarningMsg).first().startsWith("preset not loaded: " + path));
}

void tst_PresetSession::openDialogOffersBothForms()
{
    // Qt separates the filters of a file dialog with ";;". The first is the one a dialog starts
    // with unless told otherwise, so it has to cover both forms.
    const QStringList filters = WidgetPresetDialogs::openFilter().split(";;");
    QCOMPARE(filters.first(), QString("Presets (*.stm *.json)"));
    QVERIFY(filters.contains("stm (*.stm)"));
    QVERIFY(filters.contains("JSON (*.json)"));
    QCOMPARE(filters.last(), QString("All files (*)"));
}

void tst_PresetSession::failedSaveTellsUser_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("save") << false;
    QTest::newRow("saveAs") << true;
}

void tst_PresetSession::failedSaveTellsUser()
{
    QFETCH(bool, saveAs);
    // The missing parent folders make the write fail for every user, root included, which a
    // permission alone would not.
    const QString path = m_dir->filePath("no/such/folder/preset.stm");
    m_dialogs->saveAnswers = QStringList{path};
    MessageCapture messages;
    if (saveAs)
        m_session->saveAs(*m_data);
    else
        m_session->save(*m_data);

    QCOMPARE(m_dialogs->saveErrors.size(), 1);
    const QString reason = m_dialogs->saveErrors.first().second;
    QCOMPARE(m_dialogs->saveErrors.first().first, path);
    QVERIFY(!reason.isEmpty());
    // The log line holds the same reason that the dialog received, in quotes.
    QCOMPARE(messages.lines(QtWarningMsg), QStringList{"无法打开文件: \"" + reason + "\""});
    QVERIFY(!QFileInfo::exists(path));
    // The chosen path is remembered although nothing was written there.
    QCOMPARE(m_session->filePath(), path);
}

void tst_PresetSession::errorBoxIsWindowModalAndDoesNotBlock_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("save") << false;
    QTest::newRow("open") << true;
}

void tst_PresetSession::errorBoxIsWindowModalAndDoesNotBlock()
{
    QFETCH(bool, open);
    QWidget owner;
    WidgetPresetDialogs dialogs(&owner);
    // A nested event loop (exec()) would run this timer while the box is up.
    bool ranNested = false;
    // A timer of 0 ms fires as soon as an event loop runs. If the call under test started one, the
    // lambda would note it and close the box, so the test would fail instead of waiting for a
    // click.
    QTimer::singleShot(0, &owner, [&] {
        ranNested = true;
        for (QMessageBox* box : owner.findChildren<QMessageBox*>())
            box->close();
    });
    const QString reason = open ? "The file is empty." : "No space left on device";
    if (open)
        dialogs.showOpenError("/media/usb/preset.stm", reason);
    else
        dialogs.showSaveError("/media/usb/preset.stm", reason);
    // Has to come before anything that processes events, such as the QTRY_VERIFY at the end,
    // because the timer is still pending.
    QVERIFY(!ranNested);

    // Finding the box this way also shows that it is a child of the owner window.
    const QList<QMessageBox*> boxes = owner.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    QVERIFY(box->isVisible());
    // Blocks input to the owner window only, not to the whole application.
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY(box->text().contains(QDir::toNativeSeparators("/media/usb/preset.stm")));
    QCOMPARE(box->windowTitle(), QString(open ? "Open File" : "Save File"));
    QVERIFY(box->informativeText().contains(reason));

    // Closing the box releases it.
    QPointer<QMessageBox> watched(box);
    box->close();
    // The QPointer turns null when the box is destroyed. Deletion may wait for the event loop, so
    // the check keeps processing events until it happens or the time runs out.
    QTRY_VERIFY(watched.isNull());
}

// Needs the variant with a full QApplication, because the last test creates widgets.
QTEST_MAIN(tst_PresetSession)
#include "tst_PresetSession.moc"
