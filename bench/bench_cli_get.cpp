// `quintrel-cli get` as a whole process against quintrel-sim over JACK, beside the editor's own
// configuration round trip (getData() until s_updateDate, in a running editor) measured in the
// same run: what a command adds on top of the exchange itself is process start-up, the MIDI
// system's clients and port connections, and writing the file. `quintrel-cli --version` shows
// the bare process start. Beside them, the floors: a bare one-client libjack get and a QtCore
// program printing its version (bench/floor/). Prints the medians; the goal is the whole
// command under 100 ms, and --version within twice the QtCore floor.

#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "model/DataManagement.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace {

const int kWarmUp = 3;
const int kRounds = 30;
const int kTimeoutMs = 10000;

QVector<double> measureEditor()
{
    MainWindow window;
    Bench::settle(500); // the start-up request's answer comes first
    return Bench::measureRounds("editor", window.dataManagement(), [&window] { window.getData(); },
                                {kWarmUp, kRounds, kTimeoutMs});
}

/// Milliseconds from starting the program to its end; negative when it failed.
double programRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(program), qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return -1.0;
    }
    return timer.nsecsElapsed() / 1e6;
}

QVector<double> measureProgram(const QString& program, const QStringList& arguments)
{
    QVector<double> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const double ms = programRun(program, arguments);
        if (ms < 0)
            return {};
        if (i >= kWarmUp)
            times << ms;
    }
    return times;
}

QVector<double> measureCli(const QStringList& arguments)
{
    return measureProgram(TestPaths::cli(), arguments);
}

QString floorProgram(const char* name)
{
    return TestPaths::binDir() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    AppSettings::setFilePath(settings);

    JackServer jack;
    if (!jack.start()) {
        std::fprintf(stderr, "bench_cli_get: no JACK server\n");
        return 1;
    }
    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_cli_get: quintrel-sim did not start\n");
        return 1;
    }
    const QVector<double> editor = measureEditor();
    // The editor is gone before the command runs, so only the command's own requests are
    // answered.
    const QVector<double> get = measureCli(
        {"--settings", TestPaths::cliSettings(settings), "get", dir.filePath("backup.stm")});
    const QVector<double> floorGet =
        measureProgram(floorProgram("floor_jack_get"), {dir.filePath("floor.syx")});
    const QVector<double> start = measureCli({"--version"});
    const QVector<double> floorStart = measureProgram(floorProgram("floor_qtcore_version"), {});
    sim.stop();
    jack.stop();
    if (editor.isEmpty() || get.isEmpty() || start.isEmpty() || floorGet.isEmpty() ||
        floorStart.isEmpty()) {
        std::fprintf(stderr, "bench_cli_get: a run failed\n");
        return 1;
    }

    const double editorMedian = Bench::median(editor);
    const double getMedian = Bench::median(get);
    std::printf("quintrel-cli get as a process over JACK (dummy driver), %d runs each\n", kRounds);
    std::printf("  editor getData() -> s_updateDate, quintrel-sim answers:  median %7.2f ms\n",
                editorMedian);
    std::printf("  quintrel-cli get FILE.stm, start to exit:                median %7.2f ms "
                "(goal below 100)\n",
                getMedian);
    std::printf("  bare one-client libjack get (floor_jack_get), the floor: median %7.2f ms\n",
                Bench::median(floorGet));
    std::printf("  quintrel-cli --version, start to exit:                   median %7.2f ms "
                "(goal within 2 times the next)\n",
                Bench::median(start));
    std::printf("  a QtCore program printing its version (floor):           median %7.2f ms\n",
                Bench::median(floorStart));
    std::printf("  what the command adds to the round trip:                        %7.2f ms\n",
                getMedian - editorMedian);
    return 0;
}
