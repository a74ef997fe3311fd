#include "app/SingleInstanceGuard.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

const int s_startTimeoutMs = 30000;
const QByteArray s_banner = "================progress start================";
const QByteArray s_raised = "Another start asked for the window: brought it to the front";
const QString s_key = QStringLiteral("Kalvor Quintrel M70");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// One editor process with a data folder of its own; all editors of a test share the
/// runtime and configuration folders, as two starts by one user do.
class Editor
{
public:
    Editor(const QString& root, const QString& name)
        : m_dataDir(root + "/data-" + name), m_errorFile(root + "/" + name + ".err")
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", root + "/home");
        environment.insert("XDG_RUNTIME_DIR", root + "/run");
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_DATA_HOME", m_dataDir);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_QUICK_BACKEND", "software");
        // These editors are killed at any moment. A JACK client killed while it holds the lock
        // of JACK's metadata database leaves every later JACK client of this user waiting for
        // it, so they use the ALSA sequencer, which the kernel cleans up after.
        environment.insert("QUINTREL_MIDI_API", "alsa");
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_errorFile);
        m_process.setProgram(TestPaths::editor());
        m_process.setArguments({"--settings", root + "/settings.ini"});
    }
    ~Editor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(s_startTimeoutMs);
        }
    }

    /// Names a preset on the command line.
    void openPreset(const QString& path) { m_process.setArguments(m_process.arguments() << path); }
    void start()
    {
        m_process.start();
        m_process.waitForStarted(s_startTimeoutMs);
    }
    QProcess& process() { return m_process; }
    bool running() { return m_process.state() == QProcess::Running; }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    /// Standard error carries the mirror of every log line.
    QByteArray errors() const { return readAll(m_errorFile); }
    bool started() const { return errors().contains(s_banner); }
    QByteArray logFiles() const
    {
        QByteArray all;
        QDirIterator it(m_dataDir, {"*_log.html"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += readAll(it.next());
        return all;
    }
    bool dataFolderUntouched() const { return !QFileInfo::exists(m_dataDir); }

private:
    QString m_dataDir;
    QString m_errorFile;
    QProcess m_process;
};

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void secondStartRaisesFirstAndLeaves();
    void startAfterKilledInstanceRuns();
    void simultaneousStartsLeaveOne();
    void presetOnTheCommandLineOpensInTheRunningEditor();

private:
    Editor& editor(const QString& name);
    bool startAndWait(Editor& editor);
    void verifyTurnedAway(Editor& editor);

    std::unique_ptr<QTemporaryDir> m_root;
    std::vector<std::unique_ptr<Editor>> m_editors;
};

void tst_SingleInstance::init()
{
    QVERIFY(QFileInfo(TestPaths::editor()).isExecutable());
    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quintrel-si-XXXXXX");
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(m_root->filePath("run")));
    QFile::setPermissions(m_root->filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The names the editors use, seen from here.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root->filePath("run")));
}

void tst_SingleInstance::cleanup()
{
    m_editors.clear(); // kills what still runs, by process
    m_root.reset();
}

Editor& tst_SingleInstance::editor(const QString& name)
{
    m_editors.push_back(std::make_unique<Editor>(m_root->path(), name));
    return *m_editors.back();
}

bool tst_SingleInstance::startAndWait(Editor& editor)
{
    editor.start();
    const bool settled = QTest::qWaitFor(
        [&editor] { return editor.started() || editor.finished(); }, s_startTimeoutMs);
    return settled && editor.started() && editor.running();
}

void tst_SingleInstance::verifyTurnedAway(Editor& editor)
{
    QVERIFY(editor.finished() || editor.process().waitForFinished(s_startTimeoutMs));
    QCOMPARE(editor.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.process().exitCode(), 0);
    QVERIFY2(!editor.started(), editor.errors().constData());
    QVERIFY(editor.dataFolderUntouched());
}

void tst_SingleInstance::secondStartRaisesFirstAndLeaves()
{
    Editor& first = editor("first");
    QVERIFY2(startAndWait(first), first.errors().constData());

    Editor& second = editor("second");
    second.start();
    verifyTurnedAway(second);

    QTRY_VERIFY_WITH_TIMEOUT(first.logFiles().contains(s_raised), s_startTimeoutMs);
    QVERIFY(first.running());
}

void tst_SingleInstance::startAfterKilledInstanceRuns()
{
    Editor& crashed = editor("crashed");
    QVERIFY2(startAndWait(crashed), crashed.errors().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstanceGuard::serverName(s_key)),
                             s_startTimeoutMs);
    crashed.process().kill();
    QVERIFY(crashed.process().waitForFinished(s_startTimeoutMs));
    // What a crash leaves behind: the claim naming a dead process and the socket name.
    QVERIFY(QFileInfo::exists(SingleInstanceGuard::lockFilePath(s_key)));
    QVERIFY(QFileInfo::exists(SingleInstanceGuard::serverName(s_key)));

    Editor& next = editor("next");
    QVERIFY2(startAndWait(next), next.errors().constData());

    Editor& third = editor("third");
    third.start();
    verifyTurnedAway(third);
    QTRY_VERIFY_WITH_TIMEOUT(next.logFiles().contains(s_raised), s_startTimeoutMs);
}

void tst_SingleInstance::simultaneousStartsLeaveOne()
{
    for (int round = 0; round < 3; ++round) {
        Editor& a = editor(QStringLiteral("a%1").arg(round));
        Editor& b = editor(QStringLiteral("b%1").arg(round));
        a.start();
        b.start();
        QTRY_VERIFY_WITH_TIMEOUT(a.finished() || b.finished(), s_startTimeoutMs);
        Editor& left = a.finished() ? a : b;
        Editor& kept = a.finished() ? b : a;
        verifyTurnedAway(left);
        QTRY_VERIFY_WITH_TIMEOUT(kept.started(), s_startTimeoutMs);
        QVERIFY(kept.running());
        kept.process().kill();
        QVERIFY(kept.process().waitForFinished(s_startTimeoutMs));
    }
}

// The first start opens its preset itself; a later one hands its preset over, and the running
// editor opens it and comes to the front. A path relative to the later start's folder reaches
// it whole.
void tst_SingleInstance::presetOnTheCommandLineOpensInTheRunningEditor()
{
    const QString first = m_root->filePath("first.stm");
    QVERIFY(QFile::copy(TestPaths::dataDir() + "/default-preset.stm", first));
    QVERIFY(QDir().mkpath(m_root->filePath("elsewhere")));
    const QString second = m_root->filePath("elsewhere/second preset.stm");
    QVERIFY(QFile::copy(TestPaths::dataDir() + "/default-preset.stm", second));

    Editor& running = editor("running");
    running.openPreset(first);
    QVERIFY2(startAndWait(running), running.errors().constData());
    QTRY_VERIFY_WITH_TIMEOUT(running.errors().contains("opened the preset " + first.toUtf8()),
                             s_startTimeoutMs);

    Editor& later = editor("later");
    later.process().setWorkingDirectory(m_root->filePath("elsewhere"));
    later.openPreset("second preset.stm");
    later.start();
    verifyTurnedAway(later);

    QTRY_VERIFY_WITH_TIMEOUT(running.errors().contains("opened the preset " + second.toUtf8()),
                             s_startTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(running.logFiles().contains(s_raised), s_startTimeoutMs);
    QVERIFY(running.running());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
