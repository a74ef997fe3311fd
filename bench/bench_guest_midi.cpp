// The configuration round trip on the ALSA sequencer against the same on JACK, on one
// machine: the editor's exchange without its scene (DeviceExchange over RtMidiBackend and
// DataManagement) asking quintrel-sim for its configuration until s_updateDate, medians of
// each. Only a kernel with the sequencer (/dev/snd/seq) has the ALSA figure; on a machine
// without one, `scripts/vm-test.sh` runs this in a guest:
//
//   QUINTREL_VM_COMMAND=bin/bench_guest_midi scripts/vm-test.sh
#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "midi/ControllerName.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/RtMidiBackend.h"
#include "model/DataManagement.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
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

class NoWarning : public DeviceWarning
{
public:
    void showDeviceOccupied() override { std::fprintf(stderr, "exchange: ports occupied\n"); }
};

/// The round trips on `api` ("alsa" or "jack") against a simulator on the same system.
QVector<double> measure(const QString& api)
{
    JackServer jack;
    if (api == QLatin1String("jack") && !jack.start())
        return {};
    qputenv("QUINTREL_MIDI_API", api.toLatin1());
    SimProcess sim;
    if (!sim.start({"--midi", api}))
        return {};
    RtMidiBackend backend(api);
    DataManagement data;
    data.initDefaultData();
    DeviceExchange exchange(backend, &data, std::make_unique<NoWarning>());
    exchange.onDevArrivalOrRemove(ControllerName::text(), true);
    Bench::settle(1000); // the arrival's own request is answered first
    const QVector<double> times =
        Bench::measureRounds(qPrintable(api), &data, [&exchange] { exchange.getData(); },
                             {kWarmUp, kRounds, kTimeoutMs});
    exchange.openMidiPorts(false);
    sim.stop();
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    AppSettings::setFilePath(dir.filePath("settings.ini"));

    const double jack = Bench::median(measure(QStringLiteral("jack")));
    std::printf("configuration round trip, DeviceExchange against quintrel-sim, median of %d:\n",
                kRounds);
    std::printf("  JACK (dummy driver):  %8.3f ms\n", jack);
    if (!QFile::exists(QStringLiteral("/dev/snd/seq"))) {
        std::printf("  ALSA sequencer:       not here (no /dev/snd/seq; run it through "
                    "scripts/vm-test.sh)\n");
        return jack > 0 ? 0 : 1;
    }
    const double alsa = Bench::median(measure(QStringLiteral("alsa")));
    std::printf("  ALSA sequencer:       %8.3f ms\n", alsa);
    if (jack > 0 && alsa > 0)
        std::printf("  ratio ALSA / JACK:    %8.3f\n", alsa / jack);
    return jack > 0 && alsa > 0 ? 0 : 1;
}
