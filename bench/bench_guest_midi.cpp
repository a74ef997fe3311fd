// The configuration round trip on the ALSA sequencer against the same on JACK, on one
// machine: the editor's exchange without its scene (DeviceExchange over RtMidiBackend and
// DataManagement) asking quintrel-sim for its configuration until s_updateDate, medians of
// each; on ALSA both against the sequencer client stand-in and through the kernel's USB stack
// (quintrel-sim --usb, a gadget on dummy_hcd that snd-usb-audio takes). Then a firmware
// update through that gadget, usbhid and hidraw (hidapi): the transfer against the ideal
// pacing of one report per 10 ms. Only a kernel with the sequencer (/dev/snd/seq) has the
// ALSA figures, and only one with a USB gadget controller the USB ones; on a machine without
// them, `scripts/vm-test.sh` runs this in a guest:
//
//   QUINTREL_VM_COMMAND=bin/bench_guest_midi scripts/vm-test.sh
#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/HidFirmwareUpdate.h"
#include "midi/ControllerName.h"
#include "midi/ControllerSession.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/RtMidiBackend.h"
#include "model/DataManagement.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const int kWarmUp = 3;
const int kRounds = 30;
const int kTimeoutMs = 10000;
// Big enough for the pacing to dominate, small enough for an emulated guest.
constexpr int kFirmwareSize = 64 * 1024;
constexpr int kReportIntervalMs = 10;
constexpr int kUpdateTimeoutMs = 120000;

class NoWarning : public DeviceWarning
{
public:
    void showDeviceOccupied() override { std::fprintf(stderr, "exchange: ports occupied\n"); }
};

/// Waits (<= 10 s) until the controller's ports are listed: a USB device is there only once
/// the host has enumerated it, a moment after the simulator is ready.
bool waitForController(MidiBackend& backend)
{
    for (int tries = 0; tries < 50; ++tries) {
        if (!ControllerSession::findControllers(backend).isEmpty())
            return true;
        Bench::settle(200);
    }
    std::fprintf(stderr, "bench_guest_midi: the controller's ports did not appear\n");
    return false;
}

/// The round trips on `api` ("alsa" or "jack") against a simulator started with `simArgs`.
QVector<double> measure(const QString& api, const QStringList& simArgs, const char* label)
{
    JackServer jack;
    if (api == QLatin1String("jack") && !jack.start())
        return {};
    qputenv("QUINTREL_MIDI_API", api.toLatin1());
    SimProcess sim;
    if (!sim.start(simArgs))
        return {};
    RtMidiBackend backend(api);
    DataManagement data;
    data.initDefaultData();
    DeviceExchange exchange(backend, &data, std::make_unique<NoWarning>());
    waitForController(backend);
    exchange.onDevArrivalOrRemove(ControllerName::text(), true);
    Bench::settle(1000); // the arrival's own request is answered first
    const QVector<double> times = Bench::measureRounds(
        label, &data, [&exchange] { exchange.getData(); }, {kWarmUp, kRounds, kTimeoutMs});
    exchange.openMidiPorts(false);
    sim.stop();
    return times;
}

bool hasUsbGadgets()
{
    return QDir(QStringLiteral("/sys/kernel/config/usb_gadget")).exists() &&
           !QDir(QStringLiteral("/sys/class/udc"))
                .entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

struct Transfer
{
    bool success = false;
    int reports = 0;
    double ms = 0;
};

/// A firmware update through the USB gadget: the update-mode request on the ALSA sequencer,
/// then the reports through usbhid; first data report to the outcome.
Transfer updateThroughUsb(const QString& directory)
{
    qputenv("QUINTREL_MIDI_API", "alsa");
    qputenv("QUINTREL_HID", "hidapi");
    QByteArray firmware(kFirmwareSize, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char((i * 131) >> 3);
    const QString path = directory + "/firmware.bin";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(firmware) != firmware.size())
        return {};
    file.close();
    SimProcess sim;
    if (!sim.start({"--usb", "--firmware-out", directory + "/received.bin"}))
        return {};
    RtMidiBackend backend(QStringLiteral("alsa"));
    ControllerSession session(backend);
    QString error;
    waitForController(backend);
    const QList<ControllerSession::Ports> controllers = ControllerSession::findControllers(backend);
    if (controllers.isEmpty() || !session.open(controllers.first(), &error)) {
        std::fprintf(stderr, "bench_guest_midi: no USB controller: %s\n", qPrintable(error));
        return {};
    }
    FirmwareUpdate outcome;
    HidFirmwareUpdate::Controller controller;
    controller.requestUpdateMode = [&session] {
        QString ignored;
        return session.requestUpdateMode(&ignored);
    };
    controller.closeMidiPorts = [&session] {
        session.close();
    };
    HidFirmwareUpdate update(outcome, controller, [] { return AppSettings().hidSettings(); });
    Transfer result;
    QEventLoop loop;
    QElapsedTimer transfer;
    QObject::connect(&update, &HidFirmwareUpdate::transferStarted, [&](int reports) {
        result.reports = reports;
        transfer.start();
    });
    QObject::connect(&outcome, &FirmwareUpdate::transStatus, [&](bool success) {
        result.ms = transfer.nsecsElapsed() / 1e6;
        result.success = success;
        loop.quit();
    });
    QTimer::singleShot(kUpdateTimeoutMs, &loop, &QEventLoop::quit);
    update.onFirmwareUpdate(path);
    loop.exec();
    sim.waitForEvent(QStringLiteral("normal mode"), 20000);
    QFile received(directory + "/received.bin");
    if (!received.open(QIODevice::ReadOnly) || received.readAll() != firmware) {
        std::fprintf(stderr, "bench_guest_midi: the firmware did not arrive whole\n");
        result.success = false;
    }
    sim.stop();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    AppSettings::setFilePath(dir.filePath("settings.ini"));

    const double jack = Bench::median(measure(QStringLiteral("jack"), {"--midi", "jack"}, "jack"));
    std::printf("configuration round trip, DeviceExchange against quintrel-sim, median of %d:\n",
                kRounds);
    std::printf("  JACK (dummy driver):  %8.3f ms\n", jack);
    if (!QFile::exists(QStringLiteral("/dev/snd/seq"))) {
        std::printf("  ALSA sequencer:       not here (no /dev/snd/seq; run it through "
                    "scripts/vm-test.sh)\n");
        return jack > 0 ? 0 : 1;
    }
    const double alsa = Bench::median(measure(QStringLiteral("alsa"), {"--midi", "alsa"}, "alsa"));
    std::printf("  ALSA sequencer:       %8.3f ms  (the sequencer client stand-in)\n", alsa);
    if (jack > 0 && alsa > 0)
        std::printf("  ratio ALSA / JACK:    %8.3f\n", alsa / jack);
    if (!hasUsbGadgets()) {
        std::printf("  USB gadget:           not here (no gadget configfs or device controller)\n");
        return jack > 0 && alsa > 0 ? 0 : 1;
    }
    const double usb = Bench::median(measure(QStringLiteral("alsa"), {"--usb"}, "usb"));
    std::printf("  USB gadget, ALSA:     %8.3f ms  (snd-usb-audio, dummy_hcd)\n", usb);
    if (alsa > 0 && usb > 0)
        std::printf("  ratio USB / stand-in: %8.3f\n", usb / alsa);

    const Transfer transfer = updateThroughUsb(dir.path());
    if (!transfer.success) {
        std::printf("firmware update through usbhid: failed\n");
        return 1;
    }
    const double idealMs = transfer.reports * double(kReportIntervalMs);
    std::printf("firmware update of %d bytes through the USB gadget, usbhid and hidraw: %d "
                "reports\n",
                kFirmwareSize, transfer.reports);
    std::printf("  transfer, first data report to outcome: %9.1f ms\n", transfer.ms);
    std::printf("  ideal pacing, reports x %d ms:          %9.1f ms\n", kReportIntervalMs, idealMs);
    std::printf("  overhead:                               %9.2f %% (goal below 2 %%)\n",
                (transfer.ms - idealMs) * 100.0 / idealMs);
    return jack > 0 && alsa > 0 && usb > 0 ? 0 : 1;
}
