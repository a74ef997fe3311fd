// The configuration round trip over JACK: the editor's getData() until s_updateDate against
// quintrel-sim, beside raw RtMidi round trips of the same exchange (an 8-byte request answered by
// a 1008-byte message) in the same run: a bare client against the same simulator (the baseline
// of the ratio) and a bare client against a second bare client. Prints the medians and the
// ratio; the goal is a ratio below 1.5. On JACK every figure comes in whole process cycles.
//
// The editor's figure ends when the last slot of s_updateDate has run, after every page of the
// scene has re-read what it shows; that re-reading is measured on its own (loadDeviceData() in
// the running editor), and so is the exchange without a scene (DeviceExchange with its own
// backend and DataManagement), which is the part to compare with a bare client.

#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/ControllerName.h"
#include "midi/DeviceExchange.h"
#include "midi/DeviceWarning.h"
#include "midi/RtMidiBackend.h"
#include "model/DataManagement.h"
#include "support/JackServer.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <rtmidi/RtMidi.h>
#include <thread>

namespace {

const int kWarmUp = 3;
const int kRounds = 40;
const int kTimeoutMs = 3000;

std::vector<unsigned char> request()
{
    return {0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F, 0xF7};
}

std::vector<unsigned char> reply()
{
    std::vector<unsigned char> message(1008, 0x11);
    message[0] = 0xF0;
    message[1] = 0x02;
    message[1007] = 0xF7;
    return message;
}

int portStartingWith(RtMidi& midi, const std::string& prefix, const std::string& suffix)
{
    for (unsigned i = 0; i < midi.getPortCount(); ++i) {
        const std::string name = midi.getPortName(i);
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return int(i);
    }
    return -1;
}

/// A bare RtMidi client pair that times an 8-byte request to its 1008-byte answer, against
/// quintrel-sim or against "pong", a second bare client that answers from an ordinary thread
/// (an answer from inside JACK's process callback could leave within the same cycle, which no
/// single-client device does).
class RawPing
{
public:
    ~RawPing()
    {
        {
            std::lock_guard<std::mutex> lock(m_pongMutex);
            m_stopping = true;
        }
        m_pongWake.notify_one();
        if (m_pong.joinable())
            m_pong.join();
    }

    bool startPong()
    {
        try {
            m_pongIn = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "bench-pong");
            m_pongOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "bench-pong");
            m_pongOut->openVirtualPort("out");
            m_pongIn->ignoreTypes(false, true, true);
            m_pongIn->setCallback(&RawPing::answer, this);
            m_pongIn->openVirtualPort("in");
        } catch (const RtMidiError& error) {
            std::fprintf(stderr, "raw pong: %s\n", error.getMessage().c_str());
            return false;
        }
        m_pong = std::thread([this] { answerRequests(); });
        return true;
    }

    /// Connects to the ports "<client>...:in" and "<client>...:out".
    bool connect(const std::string& client)
    {
        try {
            m_pingOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "bench-ping");
            m_pingIn = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "bench-ping");
            m_pingIn->ignoreTypes(false, true, true);
            m_pingIn->setCallback(&RawPing::answered, this);
            const int target = portStartingWith(*m_pingOut, client, ":in");
            const int source = portStartingWith(*m_pingIn, client, ":out");
            if (target < 0 || source < 0)
                return false;
            m_pingOut->openPort(unsigned(target), "out");
            m_pingIn->openPort(unsigned(source), "in");
            // New JACK connections carry data from a later cycle on.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return m_pingOut->isPortOpen() && m_pingIn->isPortOpen();
        } catch (const RtMidiError& error) {
            std::fprintf(stderr, "raw ping: %s\n", error.getMessage().c_str());
            return false;
        }
    }

    /// Milliseconds from request to answer; negative on time-out.
    double roundTrip()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_answered = false;
        QElapsedTimer timer;
        timer.start();
        m_pingOut->sendMessage(&m_request);
        if (!m_done.wait_for(lock, std::chrono::milliseconds(kTimeoutMs),
                             [this] { return m_answered; }))
            return -1.0;
        return timer.nsecsElapsed() / 1e6;
    }

private:
    static void answer(double, std::vector<unsigned char>* message, void* self)
    {
        auto* ping = static_cast<RawPing*>(self);
        if (message->size() != ping->m_request.size())
            return;
        std::lock_guard<std::mutex> lock(ping->m_pongMutex);
        ++ping->m_requests;
        ping->m_pongWake.notify_one();
    }
    void answerRequests()
    {
        std::unique_lock<std::mutex> lock(m_pongMutex);
        for (;;) {
            m_pongWake.wait(lock, [this] { return m_stopping || m_requests > 0; });
            if (m_stopping)
                return;
            --m_requests;
            m_pongOut->sendMessage(&m_reply);
        }
    }
    static void answered(double, std::vector<unsigned char>* message, void* self)
    {
        auto* ping = static_cast<RawPing*>(self);
        if (message->size() != ping->m_reply.size())
            return;
        std::lock_guard<std::mutex> lock(ping->m_mutex);
        ping->m_answered = true;
        ping->m_done.notify_one();
    }

    const std::vector<unsigned char> m_request = request();
    const std::vector<unsigned char> m_reply = reply();
    std::unique_ptr<RtMidiIn> m_pongIn;
    std::unique_ptr<RtMidiOut> m_pongOut;
    std::unique_ptr<RtMidiOut> m_pingOut;
    std::unique_ptr<RtMidiIn> m_pingIn;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_answered = false;
    std::thread m_pong;
    std::mutex m_pongMutex;
    std::condition_variable m_pongWake;
    int m_requests = 0;
    bool m_stopping = false;
};

/// Round trips of a bare client against `client`; with `pong`, against a bare pong client.
QVector<double> measureRawPing(const std::string& client, bool pong)
{
    RawPing ping;
    QVector<double> times;
    if ((pong && !ping.startPong()) || !ping.connect(client))
        return times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const double ms = ping.roundTrip();
        if (ms < 0) {
            std::fprintf(stderr, "raw ping: round %d was not answered\n", i);
            return {};
        }
        if (i >= kWarmUp)
            times << ms;
    }
    return times;
}

/// Milliseconds that the running editor takes to load a configuration reply, the scene
/// re-reading every value it shows.
QVector<double> measureSceneReread(DataManagement* data)
{
    QByteArray reply(1008, 0x11);
    reply[0] = char(0xF0);
    reply[1] = 0x02;
    reply[1007] = char(0xF7);
    QVector<double> times;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        data->loadDeviceData(reply.constData(), reply.size());
        const double ms = timer.nsecsElapsed() / 1e6;
        // As between two round trips: the event loop runs, the scene paints.
        Bench::settle(10);
        if (i >= kWarmUp)
            times << ms;
    }
    return times;
}

struct EditorFigures
{
    QVector<double> roundTrips;
    QVector<double> sceneRereads;
};

EditorFigures measureEditor()
{
    MainWindow window;
    Bench::settle(500); // the start-up request's answer comes first
    EditorFigures figures;
    figures.roundTrips =
        Bench::measureRounds("editor", window.dataManagement(), [&window] { window.getData(); },
                             {kWarmUp, kRounds, kTimeoutMs});
    figures.sceneRereads = measureSceneReread(window.dataManagement());
    return figures;
}

class NoWarning : public DeviceWarning
{
public:
    void showDeviceOccupied() override { std::fprintf(stderr, "exchange: ports occupied\n"); }
};

/// The editor's exchange without its scene: the same ports, queue, wake-up and parsing.
QVector<double> measureExchange()
{
    RtMidiBackend backend(QStringLiteral("jack"));
    DataManagement data;
    data.initDefaultData();
    DeviceExchange exchange(backend, &data, std::make_unique<NoWarning>());
    exchange.onDevArrivalOrRemove(ControllerName::text(), true);
    Bench::settle(500);
    return Bench::measureRounds("exchange", &data, [&exchange] { exchange.getData(); },
                                {kWarmUp, kRounds, kTimeoutMs});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    AppSettings::setFilePath(dir.filePath("settings.ini"));

    JackServer jack;
    if (!jack.start()) {
        std::fprintf(stderr, "bench_midi_roundtrip: no JACK server\n");
        return 1;
    }
    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_midi_roundtrip: quintrel-sim did not start\n");
        return 1;
    }
    // The bare clients are gone before the editor starts watching the ports.
    const QVector<double> bare = measureRawPing("bench-pong", true);
    const QVector<double> raw = measureRawPing("Kalvor Quintrel M70", false);
    const QVector<double> exchange = raw.isEmpty() ? QVector<double>() : measureExchange();
    const EditorFigures editor = exchange.isEmpty() ? EditorFigures() : measureEditor();
    sim.stop();
    jack.stop();
    if (bare.isEmpty() || raw.isEmpty() || exchange.isEmpty() || editor.roundTrips.isEmpty()) {
        std::fprintf(stderr, "bench_midi_roundtrip: a round trip was not answered\n");
        return 1;
    }

    const double editorMedian = Bench::median(editor.roundTrips);
    const double exchangeMedian = Bench::median(exchange);
    const double rawMedian = Bench::median(raw);
    const auto ratio = [rawMedian](double ms) {
        return rawMedian > 0 ? ms / rawMedian : 0.0;
    };
    std::printf("configuration round trip over JACK (dummy driver), %d rounds each\n", kRounds);
    std::printf("  editor getData() -> s_updateDate, quintrel-sim answers: median %7.3f ms\n",
                editorMedian);
    std::printf("    of which the scene re-reads its values (loadDeviceData): median %7.3f ms\n",
                Bench::median(editor.sceneRereads));
    std::printf("  the exchange alone, no scene (DeviceExchange):          median %7.3f ms\n",
                exchangeMedian);
    std::printf("  raw RtMidi client, same request, quintrel-sim answers:  median %7.3f ms\n",
                rawMedian);
    std::printf("  raw RtMidi client, bare RtMidi client answers:          median %7.3f ms\n",
                Bench::median(bare));
    std::printf("  ratio editor / raw (same answering side): %.2f (goal below 1.5)\n",
                ratio(editorMedian));
    std::printf("  ratio exchange alone / raw:               %.2f\n", ratio(exchangeMedian));
    return 0;
}
