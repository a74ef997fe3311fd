#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PresetSession.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "support/FakePresetDialogs.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const int kTimeoutMs = Waits::midiAnswerMs;
// Building the hidden banks' pages belongs to the window's start, which under a sanitizer on a
// busy machine takes many times as long as any answer the tests wait for.
const int kPagesBuiltTimeoutMs = 60000;
// Long enough for a request to cross JACK and for an answer to come back, had there been one.
const int kSettleMs = 1000;

// A configuration unlike the simulator's, as if the user had edited it.
QByteArray editedPreset()
{
    QByteArray preset(PresetFile::RecordSize, '\0');
    for (int i = PresetFile::SettingsOffset; i < preset.size(); ++i)
        preset[i] = char((i * 11 + 5) % 128);
    return preset;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The jackd this test process started for `serverName`, found among its own children: a
// crash is a SIGKILL, not the orderly stop JackServer gives.
bool killOwnJackServer(const QString& serverName)
{
    const QString ownPid = QString::number(getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        QFile commandLine("/proc/" + entry + "/cmdline");
        if (!stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
            continue;
        const QString statText = QString::fromLocal8Bit(stat.readAll());
        const QStringList afterName = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (afterName.value(1) == ownPid && arguments.value(0).endsWith("jackd") &&
            arguments.contains(serverName.toLocal8Bit()))
            return ::kill(entry.toInt(), SIGKILL) == 0;
    }
    return false;
}

// Answers the save dialog after the folder it was opened in has gone, as when another
// program or the user in a file manager removes it meanwhile.
class FolderRemovingDialogs : public FakePresetDialogs
{
public:
    explicit FolderRemovingDialogs(QString folder) : m_folder(std::move(folder)) {}
    QString askSaveFileName() override
    {
        QDir(m_folder).removeRecursively();
        return FakePresetDialogs::askSaveFileName();
    }

private:
    QString m_folder;
};

} // namespace

/// Faults a user meets on a desk, each with one outcome the user can see, no hang, and the
/// configuration and the preset files as they were.
class tst_DeskFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jackServerKilledDuringConfigurationWrite();
    void controllerUnpluggedBetweenRequestAndReply();
    void presetFolderGoneWhileSaveDialogIsOpen();

private:
    QTemporaryDir m_dir;
};

// The banks the start does not show are built right after the first frame: the scene is
// settled only once every bank exists.
static bool waitForAllBanks(MainWindow& window)
{
    const QList<QObject*> roots = window.engine()->rootObjects();
    QObject* mainPage = roots.isEmpty() ? nullptr : roots.first()->findChild<QObject*>("mainPage");
    if (!mainPage)
        return false;
    return QTest::qWaitFor([mainPage] { return mainPage->property("allBanksBuilt").toBool(); },
                           kPagesBuiltTimeoutMs);
}

void tst_DeskFaults::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
}

void tst_DeskFaults::jackServerKilledDuringConfigurationWrite()
{
    JackServer jack;
    QVERIFY(jack.start());
    SimProcess sim;
    QVERIFY(sim.start());
    MainWindow window;
    DeviceExchange* exchange = window.deviceExchange();
    QSignalSpy updates(window.dataManagement(), &DataManagement::s_updateDate);
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kTimeoutMs);
    QVERIFY(waitForAllBanks(window));
    window.dataManagement()->loadPresetData(editedPreset());
    const QByteArray edited = window.dataManagement()->imageData();
    const QString presetPath = m_dir.filePath("before-the-crash.stm");
    QString error;
    QVERIFY2(PresetFile::write(presetPath, edited, &error), qPrintable(error));
    const QByteArray presetHash = fileHash(presetPath);
    QSignalSpy hints(&window, &MainWindow::showHint);

    // The write is queued for JACK's next cycle when the server dies.
    window.sendData();
    QVERIFY(killOwnJackServer(jack.name()));

    // Its read-back never comes: the write ends unverified once the controller is gone.
    QTRY_COMPARE_WITH_TIMEOUT(hints.count(), 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->isConnected(), kTimeoutMs);
    QVERIFY(!exchange->isInputOpen());
    QVERIFY(!exchange->isOutputOpen());
    // A write without a server is reported as failed, once.
    window.sendData();
    QCOMPARE(hints.count(), 2);
    QCOMPARE(hints.at(1), (QList<QVariant>{true, false}));
    QCOMPARE(window.dataManagement()->imageData(), edited);
    QCOMPARE(fileHash(presetPath), presetHash);
    sim.stop();
    jack.stop();
}

void tst_DeskFaults::controllerUnpluggedBetweenRequestAndReply()
{
    JackServer jack;
    QVERIFY(jack.start());
    SimProcess sim;
    QVERIFY(sim.start());
    MainWindow window;
    DeviceExchange* exchange = window.deviceExchange();
    QSignalSpy updates(window.dataManagement(), &DataManagement::s_updateDate);
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kTimeoutMs);
    QVERIFY(waitForAllBanks(window));
    window.dataManagement()->loadPresetData(editedPreset());
    const QByteArray edited = window.dataManagement()->imageData();
    updates.clear();

    // The request reaches the controller, which leaves before it answers.
    QCOMPARE(sim.command("fault no-reply"), QString("ok"));
    window.getData();
    QTest::qWait(kSettleMs);
    QSignalSpy states(&window, &MainWindow::devStateChanged);
    QCOMPARE(sim.command("unplug"), QString("ok unplugged"));
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->isConnected(), kTimeoutMs);
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).toBool(), false);
    QCOMPARE(updates.count(), 0);
    QCOMPARE(window.dataManagement()->imageData(), edited);

    // Plugged in again, it is read once: the request it left unanswered is forgotten.
    QCOMPARE(sim.command("fault none"), QString("ok"));
    QCOMPARE(sim.command("plug"), QString("ok plugged"));
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kTimeoutMs);
    QTest::qWait(kSettleMs);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(window.dataManagement()->imageData().mid(7, 1000), sim.dumpImage().mid(7, 1000));
    sim.stop();
    jack.stop();
}

void tst_DeskFaults::presetFolderGoneWhileSaveDialogIsOpen()
{
    const QString folder = m_dir.filePath("presets");
    QVERIFY(QDir().mkpath(folder));
    const QString keptPath = m_dir.filePath("kept.stm");
    DataManagement data;
    data.loadPresetData(editedPreset());
    QString error;
    QVERIFY2(PresetFile::write(keptPath, data.imageData(), &error), qPrintable(error));
    const QByteArray keptHash = fileHash(keptPath);
    const QByteArray image = data.imageData();

    auto dialogs = std::make_unique<FolderRemovingDialogs>(folder);
    FolderRemovingDialogs* answers = dialogs.get();
    const QString lostPath = folder + "/lost.stm";
    answers->saveAnswers = QStringList{lostPath};
    PresetSession session(std::move(dialogs));

    QVERIFY(!session.saveAs(data));
    QCOMPARE(answers->saveErrors.size(), 1);
    QCOMPARE(answers->saveErrors.at(0).first, lostPath);
    QVERIFY(!answers->saveErrors.at(0).second.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(data.imageData(), image);
    QCOMPARE(fileHash(keptPath), keptHash);
}

QTEST_MAIN(tst_DeskFaults)
#include "tst_DeskFaults.moc"
