// Starts the editor on a virtual X screen of 3840 x 2160 device pixels and looks at its window
// as the X server holds it: under each of Qt's own scaling settings scaled once and wholly on
// the screen, and carrying the editor's icon for the task bar. (Qt 5's offscreen platform has a
// fixed 800 x 600 screen and no window manager side, so this needs a real display server.)

#include "support/TestPaths.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int s_timeoutMs = 30000;
const int s_settleMs = 500;
const QSize s_screen(3840, 2160);
const QString s_windowTitle = QStringLiteral("kalvorDesk2widonw");

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(s_timeoutMs) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

/// A virtual X server on the first free display number and one editor on it; both are ended
/// by process when the object goes.
class EditorOnDisplay
{
public:
    ~EditorOnDisplay()
    {
        end(m_editor);
        end(m_server);
    }

    /// Starts the server and the editor with Qt's `settings` ("NAME=value"); false when either
    /// did not start.
    bool start(const QStringList& settings)
    {
        if (!m_root.isValid() || !startServer())
            return false;
        const QString runtime = m_root.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
              "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
            environment.remove(name);
        for (const QString& setting : settings)
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
        // The platform plugin's own reason reaches editor.err, shown when no window comes.
        environment.remove("QT_LOGGING_RULES");
        environment.insert("DISPLAY", m_display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_QUICK_BACKEND", "software");
        environment.insert("HOME", m_root.filePath("home"));
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CONFIG_HOME", m_root.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_root.filePath("data"));
        // Ended by a signal at any moment: the ALSA sequencer, which the kernel cleans up after.
        environment.insert("QUINTREL_MIDI_API", "alsa");
        m_editor.setProcessEnvironment(environment);
        m_editor.setStandardOutputFile(QProcess::nullDevice());
        m_editor.setStandardErrorFile(m_root.filePath("editor.err"));
        m_editor.start(TestPaths::editor(), {"--settings", m_root.filePath("settings.ini")});
        return m_editor.waitForStarted(s_timeoutMs);
    }

    /// Waits until the editor's window is shown and returns its first rectangle; empty when
    /// the editor ended first.
    QRect waitForWindow() const
    {
        QRect first;
        const bool timedOut = !QTest::qWaitFor(
            [&] {
                first = windowRect();
                return !first.isEmpty() || m_editor.state() != QProcess::Running;
            },
            s_timeoutMs);
        return timedOut ? QRect() : first;
    }

    /// The editor's window in device pixels; empty while it is not shown.
    QRect windowRect() const
    {
        const QString info = run("xwininfo", {"-display", m_display, "-name", s_windowTitle});
        if (!info.contains(QLatin1String("IsViewable")))
            return {};
        return QRect(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"),
                     field(info, "Width"), field(info, "Height"));
    }

    /// The window's rectangle once the same one has been read for half a second.
    QRect settledWindowRect() const
    {
        QRect last = windowRect();
        QElapsedTimer waited;
        QElapsedTimer unchanged;
        waited.start();
        unchanged.start();
        while (unchanged.elapsed() < s_settleMs && waited.elapsed() < s_timeoutMs) {
            QTest::qWait(50);
            const QRect now = windowRect();
            if (now != last) {
                last = now;
                unchanged.restart();
            }
        }
        return last;
    }

    /// The size of the first icon the window offers the task bar; empty without one.
    QSize windowIconSize() const
    {
        const QString icon = run("xprop", {"-display", m_display, "-name", s_windowTitle, "-f",
                                           "_NET_WM_ICON", "32c", "-len", "16", "_NET_WM_ICON"});
        const QRegularExpression pattern(QStringLiteral("= (\\d+), (\\d+)"));
        const QRegularExpressionMatch match = pattern.match(icon);
        return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                : QSize();
    }

    QByteArray errors() const
    {
        QFile file(m_root.filePath("editor.err"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    bool startServer()
    {
        const QString screen =
            QStringLiteral("%1x%2x24").arg(s_screen.width()).arg(s_screen.height());
        // -displayfd 1: the server picks a free display and writes its number when ready.
        // -noreset: an X server resets when its last client leaves, and refuses connections
        // while it does; the editor, still loading, then finds no display whenever an
        // xwininfo probe came and went first.
        m_server.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", screen, "-dpi", "96",
                                "-nolisten", "tcp"});
        QByteArray announced;
        while (!announced.contains('\n') && m_server.waitForReadyRead(s_timeoutMs))
            announced += m_server.readAllStandardOutput();
        bool ok = false;
        const int number = announced.trimmed().toInt(&ok);
        m_display = QStringLiteral(":%1").arg(number);
        return ok;
    }

    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(s_timeoutMs))
            process.kill();
        process.waitForFinished(s_timeoutMs);
    }

    static int field(const QString& text, const char* name)
    {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(name));
        return pattern.match(text).captured(1).toInt();
    }

    QTemporaryDir m_root{QDir::tempPath() + "/quintrel-x11-XXXXXX"};
    QProcess m_server;
    QProcess m_editor;
    QString m_display;
};

QString described(const QRect& rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

class tst_X11Window : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowScaledOnceAndOnScreen_data();
    void windowScaledOnceAndOnScreen();
    void windowCarriesEditorIcon();
};

void tst_X11Window::initTestCase()
{
    QVERIFY(QFileInfo(TestPaths::editor()).isExecutable());
    for (const char* tool : {"Xvfb", "xwininfo", "xprop"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
}

void tst_X11Window::windowScaledOnceAndOnScreen_data()
{
    // Qt's settings as a desktop would pass them, and the one scale the user should get.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<double>("scale");
    QTest::newRow("none") << QStringList() << 1.0;
    QTest::newRow("QT_SCALE_FACTOR=1.25") << QStringList{"QT_SCALE_FACTOR=1.25"} << 1.25;
    QTest::newRow("QT_SCALE_FACTOR=1.5") << QStringList{"QT_SCALE_FACTOR=1.5"} << 1.5;
    QTest::newRow("QT_SCALE_FACTOR=2") << QStringList{"QT_SCALE_FACTOR=2"} << 2.0;
    QTest::newRow("QT_SCREEN_SCALE_FACTORS=2") << QStringList{"QT_SCREEN_SCALE_FACTORS=2"} << 2.0;
    QTest::newRow("192 dpi, QT_AUTO_SCREEN_SCALE_FACTOR=1")
        << QStringList{"QT_FONT_DPI=192", "QT_AUTO_SCREEN_SCALE_FACTOR=1"} << 2.0;
    QTest::newRow("192 dpi, no Qt scaling") << QStringList{"QT_FONT_DPI=192"} << 2.0;
    QTest::newRow("192 dpi, QT_SCALE_FACTOR=2")
        << QStringList{"QT_FONT_DPI=192", "QT_SCALE_FACTOR=2"} << 2.0;
}

void tst_X11Window::windowScaledOnceAndOnScreen()
{
    QFETCH(QStringList, settings);
    QFETCH(double, scale);
    EditorOnDisplay editor;
    QVERIFY(editor.start(settings));
    const QRect first = editor.waitForWindow();
    QVERIFY2(!first.isEmpty(), editor.errors().constData());

    // A size the window keeps, so a size it only passes through on its way counts for nothing.
    const QRect window = editor.settledWindowRect();
    const QSize expected = (QSizeF(1520, 780) * scale).toSize();
    QVERIFY2(qAbs(window.width() - expected.width()) <= 1 &&
                 qAbs(window.height() - expected.height()) <= 1,
             qPrintable(described(window)));
    QVERIFY2(QRect(QPoint(0, 0), s_screen).contains(window), qPrintable(described(window)));
    // A window manager places a window by the size it is first shown at.
    QVERIFY2(first.size() == window.size(), qPrintable("first shown " + described(first)));
}

void tst_X11Window::windowCarriesEditorIcon()
{
    EditorOnDisplay editor;
    QVERIFY(editor.start({}));
    QVERIFY2(!editor.waitForWindow().isEmpty(), editor.errors().constData());
    QCOMPARE(editor.windowIconSize(), QSize(256, 256));
}

QTEST_GUILESS_MAIN(tst_X11Window)
#include "tst_X11Window.moc"
