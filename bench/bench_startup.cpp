// Start-up of the editor to the first frame of its main window, against a minimal Qt Quick
// window with one button started the same way (offscreen, software renderer). Each start is a
// process of its own, so the peak memory (VmHWM) of each can be read as well.
//
//   bench_startup [rounds]       runs both, alternating, and prints medians and ratios
//   bench_startup --child MODE   one start (MODE editor or minimal); prints "RESULT ms kB"
//   bench_startup --child stalls one editor start, then a 1 ms timer for 2 s after the first
//                                frame; prints "STALLS count longest-ms": the turns of the
//                                event loop between two ticks longer than a 60 Hz frame

#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The scene is passed to loadData as text, so the baseline reads no scene file of its own. Without
// visible: true the window would swap no frame and the child would end at its 30 s limit.
const char* const kMinimalScene = R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
Window {
    visible: true
    width: 200
    height: 100
    Button { text: "OK" }
}
)";

// Reads the high-water mark of this process's resident memory, in kB. Gives -1 where
// /proc/self/status cannot be opened or has no such line.
long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go, because files under /proc report size 0 and a loop until atEnd() could stop
    // before the first line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmHWM:   51234 kB", mid(6) drops the label, trimming leaves "51234 kB" and the
        // first word gives 51234.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Null when the scene failed to load, which leaves no root object, or when its root is no window.
// The engine keeps ownership, so it must outlive the pointer.
QQuickWindow* firstWindow(QQmlApplicationEngine* engine)
{
    const QList<QObject*> roots = engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

// The clock was started at the top of main, so the times taken here include the making of
// QApplication.
int runChild(int argc, char** argv, const QString& mode, const QElapsedTimer& clock)
{
    // A new directory for each start: the editor finds no saved settings there and leaves the
    // user's own alone. The path must be set before MainWindow is made.
    QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    AppSettings::setFilePath(dir.filePath(QStringLiteral("settings.ini")));
    QApplication app(argc, argv);
    const qint64 appReady = clock.nsecsElapsed() / 1000;

    // Declared after app, so that both are destroyed before it, and outside the branches, because
    // window points into one of them during exec().
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QQmlApplicationEngine> minimal;
    QQuickWindow* window = nullptr;
    const bool stalls = mode == QLatin1String("stalls");
    if (mode == QLatin1String("editor") || stalls) {
        mainWindow = std::make_unique<MainWindow>();
        window = firstWindow(mainWindow->engine());
    } else {
        minimal = std::make_unique<QQmlApplicationEngine>();
        minimal->loadData(kMinimalScene);
        window = firstWindow(minimal.get());
    }
    if (!window) {
        std::fprintf(stderr, "no window for %s\n", qPrintable(mode));
        return 1;
    }
    // Phase times go to standard error, since the parent searches standard output for the result
    // lines.
    const qint64 sceneReady = clock.nsecsElapsed() / 1000;
    if (qEnvironmentVariableIsSet("QUINTREL_BENCH_PHASES"))
        std::fprintf(stderr, "%s: application %lld us, scene created %lld us\n", qPrintable(mode),
                     static_cast<long long>(appReady), static_cast<long long>(sceneReady));
    QTimer probe;
    probe.setInterval(1);
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick, sinceFrame;
    int stallCount = 0;
    double longestMs = 0;
    // The timer can only fire when the event loop is free, so a gap between ticks shows how long a
    // turn held it. A turn of 40 ms gives a gap of about 40 ms: one stall, and the longest so far
    // if no other was longer.
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const double gapMs = sinceTick.nsecsElapsed() / 1e6;
        sinceTick.start();
        if (gapMs > 1000.0 / 60.0)
            ++stallCount;
        longestMs = std::max(longestMs, gapMs);
        if (sinceFrame.elapsed() >= 2000) {
            std::printf("STALLS %d %.2f\n", stallCount, longestMs);
            std::fflush(stdout);
            app.quit();
        }
    });
    bool firstFrame = true;
    // With app as the context object the handler runs in the main thread, even if the signal comes
    // from a render thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        // Later frames are ignored; they would print a second RESULT and restart the clocks of the
        // probe.
        if (!firstFrame)
            return;
        firstFrame = false;
        std::printf("RESULT %lld %ld\n", static_cast<long long>(clock.nsecsElapsed() / 1000),
                    peakMemoryKb());
        std::fflush(stdout);
        if (!stalls) {
            app.quit();
            return;
        }
        // Both clocks must run before the first tick, which reads them.
        sinceFrame.start();
        sinceTick.start();
        probe.start();
    });
    // If no frame comes, the child ends with status 1, which runOnce takes as a failed start, well
    // before the parent's own limit of 60 s.
    QTimer::singleShot(30000, &app, [&] { app.exit(1); });
    return app.exec();
}

struct Sample
{
    double ms = 0;
    double kb = 0;
};

// False when the child does not start or finish in time, ends with a status other than 0, or
// prints no RESULT line. Without a STALLS line, stallLine stays as it was.
bool runOnce(const QString& program, const QString& mode, Sample* sample,
             QByteArray* stallLine = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
    // A MIDI API chosen by the caller is kept; jack is only the default.
    if (!env.contains(QStringLiteral("QUINTREL_MIDI_API")))
        env.insert(QStringLiteral("QUINTREL_MIDI_API"), QStringLiteral("jack"));
    child.setProcessEnvironment(env);
    child.start(program, {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    // A pass of its own, because STALLS is printed after RESULT and the loop below returns at
    // RESULT.
    for (const QByteArray& line : lines) {
        if (stallLine && line.startsWith("STALLS "))
            *stallLine = line;
    }
    for (const QByteArray& line : lines) {
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> parts = line.split(' ');
            // The child reports microseconds: "RESULT 412345 98304" becomes 412.345 ms and 98304
            // kB.
            sample->ms = parts.value(1).toDouble() / 1000.0;
            sample->kb = parts.value(2).toDouble();
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Started first, so that a child's time covers all of main; loading the program before main is
    // not in it.
    QElapsedTimer clock;
    clock.start();
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLatin1(argv[2]), clock);

    const int rounds = argc >= 2 ? std::max(1, atoi(argv[1])) : 9;
    const QString program = QString::fromLocal8Bit(argv[0]);
    QVector<double> editorMs, editorKb, minimalMs, minimalKb;
    for (int round = 0; round < rounds; ++round) {
        Sample minimal, editor;
        if (!runOnce(program, QStringLiteral("minimal"), &minimal) ||
            !runOnce(program, QStringLiteral("editor"), &editor)) {
            std::fprintf(stderr, "a start failed in round %d\n", round + 1);
            return 1;
        }
        minimalMs << minimal.ms;
        minimalKb << minimal.kb;
        editorMs << editor.ms;
        editorKb << editor.kb;
    }
    const double baseMs = Bench::median(minimalMs), mainMs = Bench::median(editorMs);
    const double baseKb = Bench::median(minimalKb), mainKb = Bench::median(editorKb);
    std::printf("start-up to first frame (offscreen, software renderer), median of %d starts\n",
                rounds);
    std::printf("  minimal window, one button: %8.1f ms  peak memory %7.1f MB\n", baseMs,
                baseKb / 1024.0);
    std::printf("  editor main window:         %8.1f ms  peak memory %7.1f MB\n", mainMs,
                mainKb / 1024.0);
    // Medians of 300 ms and 150 ms give a ratio of 2.00, which meets the goal of 2.5.
    std::printf("  ratio editor/minimal:       %8.2f      peak memory %7.2f\n", mainMs / baseMs,
                mainKb / baseKb);
    std::printf("  goals: at most 2.5 times: %s; peak memory at most 2 times: %s\n",
                mainMs / baseMs <= 2.5 ? "met" : "missed",
                mainKb / baseKb <= 2.0 ? "met" : "missed");

    // The stall probe, three starts; the figures of the worst.
    int worstCount = 0;
    double worstMs = 0;
    for (int round = 0; round < 3; ++round) {
        Sample ignored;
        QByteArray line;
        if (!runOnce(program, QStringLiteral("stalls"), &ignored, &line) || line.isEmpty()) {
            std::fprintf(stderr, "a stall probe failed\n");
            return 1;
        }
        const QList<QByteArray> parts = line.split(' ');
        // Count and length are maximised separately, so the two printed figures may come from
        // different starts.
        worstCount = std::max(worstCount, parts.value(1).toInt());
        worstMs = std::max(worstMs, parts.value(2).toDouble());
    }
    std::printf("stall probe (1 ms timer for 2 s after the first frame), worst of 3 starts\n");
    std::printf("  turns over 16.7 ms: %d, longest %.2f ms   goal none: %s\n", worstCount, worstMs,
                worstCount == 0 ? "met" : "missed");
    // A missed goal shows only in the text; the status is 1 only when a start fails.
    return 0;
}
