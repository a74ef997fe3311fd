// A 256 KiB firmware through quintrel-sim's update mode over its HID socket, with the update
// request over real JACK MIDI: the measured transfer (first data report to the outcome)
// against the ideal pacing of one report per 10 ms, the controller's pace. Prints both and the
// overhead in percent; the goal is below 2 %.

#include "app/AppSettings.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidFirmwareUpdate.h"
#include "midi/ControllerSession.h"
#include "midi/RtMidiBackend.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// 262144 bytes are 4228 full chunks of 62 bytes plus 8 left over, so at one report per 10 ms the
// pacing alone takes about 42.3 s; TimeoutMs has to stay well above that if the size grows.
constexpr int FirmwareSize = 256 * 1024;
constexpr int ReportIntervalMs = 10;
constexpr int TimeoutMs = 120000;

// The pattern depends on the index alone, so main() can call this again to check what arrived.
// Bytes 0 to 3 are 0, 16, 32 and 49, and the sequence repeats only every 2048 bytes, so a dropped
// or swapped report of 62 bytes shows up in the comparison.
QByteArray firmware()
{
    QByteArray bytes(FirmwareSize, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) >> 3);
    return bytes;
}

// The defaults stand for a failed run: after a time-out nothing has set success, and main() prints
// no figures.
struct Result
{
    bool success = false;
    int reports = 0;
    double transferMs = 0;
    double wholeMs = 0;
};

// Runs one update in a local event loop that ends at transStatus or at the time-out. The session
// must be open on entry; it is captured by reference and the update can close it, so the caller
// should not count on it being open afterwards.
Result runUpdate(ControllerSession& session, const QString& path)
{
    FirmwareUpdate outcome;
    HidFirmwareUpdate::Controller controller;
    controller.requestUpdateMode = [&session] {
        QString error;
        return session.requestUpdateMode(&error);
    };
    controller.closeMidiPorts = [&session] {
        session.close();
    };
    HidFirmwareUpdate update(outcome, controller, [] { return AppSettings().hidSettings(); });

    Result result;
    QEventLoop loop;
    QElapsedTimer whole;
    QElapsedTimer transfer;
    // The transfer clock starts here and not at onFirmwareUpdate(), which keeps the update-mode
    // wait out of transferMs; wholeMs includes it.
    QObject::connect(&update, &HidFirmwareUpdate::transferStarted, [&](int reports) {
        result.reports = reports;
        transfer.start();
    });
    QObject::connect(&outcome, &FirmwareUpdate::transStatus, [&](bool success) {
        result.transferMs = transfer.nsecsElapsed() / 1e6;
        result.wholeMs = whole.nsecsElapsed() / 1e6;
        result.success = success;
        loop.quit();
    });
    // Without this a lost outcome would leave exec() running for good.
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    whole.start();
    update.onFirmwareUpdate(path);
    loop.exec();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString socket = dir.filePath("hid.sock");
    qputenv("QUINTREL_HID", ("sim:" + socket).toLocal8Bit());
    JackServer jack;
    SimProcess sim;
    // JACK comes first, and the short circuit leaves the simulator unstarted when there is no
    // server.
    if (!jack.start() ||
        !sim.start({"--hid-socket", socket, "--firmware-out", dir.filePath("received.bin")})) {
        std::fprintf(stderr, "bench_hid_update: cannot start JACK and quintrel-sim\n");
        return 1;
    }
    QFile file(dir.filePath("firmware.bin"));
    if (!file.open(QIODevice::WriteOnly) || file.write(firmware()) != FirmwareSize)
        return 1;
    // Closing flushes the buffered bytes, so the update reads the whole file by its name.
    file.close();

    RtMidiBackend backend(QStringLiteral("jack"));
    const QList<ControllerSession::Ports> controllers = ControllerSession::findControllers(backend);
    ControllerSession session(backend);
    QString error;
    if (controllers.isEmpty() || !session.open(controllers.first(), &error)) {
        std::fprintf(stderr, "bench_hid_update: no controller: %s\n", qPrintable(error));
        return 1;
    }
    const Result result = runUpdate(session, file.fileName());
    // The simulator's output file is read only after this wait; if the event never comes, the
    // comparison below decides.
    sim.waitForEvent(QStringLiteral("normal mode"), 10000);
    QFile received(dir.filePath("received.bin"));
    const bool identical = received.open(QIODevice::ReadOnly) && received.readAll() == firmware();
    sim.stop();
    jack.stop();
    if (!result.success || !identical) {
        std::fprintf(stderr, "bench_hid_update: the update failed (received %s)\n",
                     identical ? "whole" : "not whole");
        return 1;
    }
    // With 4229 reports this is 42290 ms, and a transfer of 42713 ms would print as 1.00 %
    // overhead.
    const double idealMs = result.reports * double(ReportIntervalMs);
    std::printf("HID update of %d bytes through quintrel-sim: %d reports\n", FirmwareSize,
                result.reports);
    std::printf("  transfer, first data report to outcome: %9.1f ms\n", result.transferMs);
    std::printf("  ideal pacing, reports x %d ms:          %9.1f ms\n", ReportIntervalMs, idealMs);
    std::printf("  overhead:                               %9.2f %% (goal below 2 %%)\n",
                (result.transferMs - idealMs) * 100.0 / idealMs);
    // The last, partial report follows the last pause at once.
    const double pacedMs = (FirmwareSize / 62) * double(ReportIntervalMs);
    // The integer division drops the partial report: 4228 pauses make 42280 ms, one interval less
    // than the ideal above.
    std::printf("  against the pauses alone (%d x %d ms):  %9.2f %%\n", FirmwareSize / 62,
                ReportIntervalMs, (result.transferMs - pacedMs) * 100.0 / pacedMs);
    std::printf("  whole update, request to outcome:       %9.1f ms (1 s update-mode wait and "
                "1 s settling included)\n",
                result.wholeMs);
    return 0;
}
