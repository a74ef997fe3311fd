#include "app/AppSettings.h"
#include "app/demo/DemoRig.h"
#include "app/demo/JackServerProcess.h"
#include "firmware/MyFtp.h"
#include "support/JackServer.h"
#include "support/TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <rtmidi/RtMidi.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

// The controller's ports as the editor would find them (input side of an RtMidi output).
bool controllerListed()
{
    try {
        RtMidiOut out(RtMidi::UNIX_JACK, "demo-test");
        for (unsigned i = 0; i < out.getPortCount(); ++i) {
            if (out.getPortName(i) == "Kalvor Quintrel M70:in")
                return true;
        }
    } catch (const RtMidiError& error) {
        qWarning() << "RtMidi:" << error.what();
    }
    return false;
}

// The process ids of `pid`'s children, from /proc.
QList<pid_t> childrenOf(qint64 pid)
{
    QList<pid_t> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + "/" + task + "/children");
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : file.readAll().simplified().split(' '))
                if (!child.isEmpty())
                    children << pid_t(child.toInt());
        }
    }
    return children;
}

// What runs as `pid`, for a message.
QString commandLineOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString::number(pid);
    return QString::number(pid) + ": " + QString::fromLocal8Bit(file.readAll().replace('\0', ' '));
}

// Reaps `pid` (an orphan adopted by this process as subreaper) once it has ended.
bool endsWithin(pid_t pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid || ::kill(pid, 0) != 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

class tst_DemoRig : public QObject
{
    Q_OBJECT
private slots:
    void startsPrivateServerWhenNoneRuns();
    void usesRunningServer();
    void offersTheDemoFirmwareForThisRunOnly();
    void endedEditorTakesTheDemoAlong_data();
    void endedEditorTakesTheDemoAlong();
};

void tst_DemoRig::startsPrivateServerWhenNoneRuns()
{
    const QByteArray absent =
        "quintrel-absent-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("JACK_DEFAULT_SERVER", absent);
    qunsetenv("QUINTREL_MIDI_API");

    DemoRig demo;
    QVERIFY(demo.start());
    const QByteArray privateServer = qgetenv("JACK_DEFAULT_SERVER");
    QVERIFY(privateServer != absent);
    QCOMPARE(qgetenv("QUINTREL_MIDI_API"), QByteArray("jack"));
    QVERIFY(controllerListed());

    demo.stop();
    QVERIFY(!JackServerProcess::isServerRunning(QString::fromLocal8Bit(privateServer)));
}

void tst_DemoRig::usesRunningServer()
{
    JackServer jack;
    QVERIFY(jack.start());
    {
        DemoRig demo;
        QVERIFY(demo.start());
        QCOMPARE(qgetenv("JACK_DEFAULT_SERVER"), jack.name().toLocal8Bit());
        QVERIFY(controllerListed());
    }
    // The rig stopped its simulator and left the server it did not start.
    QVERIFY(JackServerProcess::isServerRunning(jack.name()));
    QVERIFY(!controllerListed());
}

void tst_DemoRig::offersTheDemoFirmwareForThisRunOnly()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath("settings.ini");
    AppSettings::setFilePath(settingsFile);
    JackServer jack;
    QVERIFY(jack.start());
    DemoRig demo;
    QVERIFY(demo.start());

    MyFtp ftp([] { return AppSettings().firmwareServer(); });
    ftp.setCurrentVersion("1.2.3");
    QSignalSpy infos(&ftp, &MyFtp::info);
    ftp.checkOnLineFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(infos.count(), 1, 15000);
    QCOMPARE(infos.at(0).at(0).toString(), DemoFirmwareServer::firmwareName());
    QCOMPARE(infos.at(0).at(1).toString(), DemoFirmwareServer::offeredVersion());
    // The download can be checked by both, whatever the server announces.
    const QByteArray firmware = DemoFirmwareServer::firmware();
    QVERIFY(ftp.description().hasSize);
    QCOMPARE(ftp.description().size, qint64(firmware.size()));
    QVERIFY(ftp.description().hasSha256);
    QVERIFY(ftp.description().matchesHash(
        QCryptographicHash::hash(firmware, QCryptographicHash::Sha256)));

    QSignalSpy completions(&ftp, &MyFtp::downloadComplete);
    ftp.downloadFir();
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, 15000);
    QFile file(completions.at(0).at(0).toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), DemoFirmwareServer::firmware());
    // The server's address and account lived in this run only.
    QVERIFY(!QFile::exists(settingsFile));
}

void tst_DemoRig::endedEditorTakesTheDemoAlong_data()
{
    QTest::addColumn<int>("signalNumber");
    // Ctrl+C in the terminal runs the orderly exit; SIGKILL leaves it to the children.
    QTest::newRow("interrupted") << int(SIGINT);
    QTest::newRow("killed") << int(SIGKILL);
}

void tst_DemoRig::endedEditorTakesTheDemoAlong()
{
    QFETCH(int, signalNumber);
    // Orphans come to this process, so it can see them end and reap them.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("run"));
    QFile::setPermissions(root.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root.filePath("home"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_QUICK_BACKEND", "software");
    environment.insert("JACK_DEFAULT_SERVER",
                       "quintrel-absent-" + QFileInfo(root.path()).fileName());
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(TestPaths::editor(), {"--demo", "--settings", root.filePath("settings.ini")});
    QVERIFY(editor.waitForStarted());

    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("demo: simulated controller running") && timer.elapsed() < 30000 &&
           editor.state() == QProcess::Running) {
        editor.waitForReadyRead(100);
        output += editor.readAll();
    }
    QVERIFY2(output.contains("demo: simulated controller running"), output.constData());
    // Killed inside jack_client_open, the editor would leave JACK's metadata database locked
    // for every later client; it has opened its clients once it has found the controller.
    while (!output.contains("m_outDevIndex:") && timer.elapsed() < 30000 &&
           editor.state() == QProcess::Running) {
        editor.waitForReadyRead(100);
        output += editor.readAll();
    }
    QVERIFY2(output.contains("m_outDevIndex:"), output.constData());
    const QList<pid_t> children = childrenOf(editor.processId());
    QCOMPARE(children.size(), 3); // jackd, quintrel-sim and the firmware server

    ::kill(pid_t(editor.processId()), signalNumber);
    QVERIFY(editor.waitForFinished(15000));
    if (signalNumber == SIGINT) {
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
    }
    // jackd takes its time: told to stop while it still removes the editor's dead clients,
    // it waits up to ten client timeouts (5 s) for each removal to reach a cycle that its
    // stopped driver no longer runs. On a busy machine that has passed 10 s.
    for (const pid_t child : children)
        QVERIFY2(endsWithin(child, 40000), qPrintable(commandLineOf(child)));
}

QTEST_GUILESS_MAIN(tst_DemoRig)
#include "tst_DemoRig.moc"
