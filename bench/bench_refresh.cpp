// A full refresh of the main window: the time DataManagement::loadDeviceData takes with a new
// configuration image, which returns once every handler of s_updateDate has run, that is once
// every page of the four banks, the transport and the parameter pane have shown the new
// values. Against one frame at 60 Hz; the image alternates between two that differ in every
// control, so that every field really changes. Offscreen, software renderer.
//
//   bench_refresh [runs]   (default 200; the breakdown by kind of editor takes a quarter)

#include "BenchRounds.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "model/DataManagement.h"
#include "model/SettingNames.h"
#include "support/SceneItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const double kFrameMs = 1000.0 / 60.0;

// A configuration reply in which every setting takes a value of its own range that depends
// on `shift`, so that two replies differ in every control. Knob types stay 0 or 1 (the scene
// writes a 2 back as 1).
QByteArray reply(int shift)
{
    DataManagement defaults;
    defaults.initDefaultData();
    QByteArray image = defaults.imageData();
    for (const SettingNames::Setting& setting : SettingNames::all()) {
        if (setting.control == SettingNames::Control::Reserved)
            continue;
        if (setting.display == SettingNames::Display::Colour) {
            const int channel = (setting.offset + shift * 40) % 128;
            SettingNames::write(image, setting, channel << 16 | channel << 8 | (127 - channel));
            continue;
        }
        const bool knobType =
            setting.control == SettingNames::Control::Knob && setting.field == "type";
        const int span = knobType ? 2 : setting.maximum - setting.minimum + 1;
        SettingNames::write(image, setting, setting.minimum + (setting.offset + shift) % span);
    }
    image[1] = 0x02;
    return image;
}

double percentile(QVector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(int(values.size() * fraction), int(values.size()) - 1));
}

struct Part
{
    const char* what;
    const char* objectName;
    // How many steps up from the named item the item with load() is.
    int up;
    // How many of them the refresh reloads.
    int count;
};

// Where the time of a refresh goes: the load() of one item of each kind, run directly on a
// new image (stored with the model's signal held back), times how many of them there are.
void printParts(QQuickWindow* window, DataManagement* model, const QByteArray images[2], int runs)
{
    const Part parts[] = {{"pad page (16 pads)", "padPage0", 0, 4},
                          {"knob editor", "knob1", 0, 32},
                          {"fader editor", "fader1", 0, 16},
                          {"fader buttons (M S R)", "buttons1", 0, 16}};
    std::printf("  where it goes (median of one load(), times the count):\n");
    for (const Part& part : parts) {
        QQuickItem* item =
            SceneItems::find(window->contentItem(), QString::fromLatin1(part.objectName));
        for (int step = 0; item && step < part.up; ++step)
            item = item->parentItem();
        if (!item) {
            std::printf("    %-22s not found\n", part.what);
            continue;
        }
        QVector<double> ms;
        QElapsedTimer clock;
        for (int run = 0; run < runs; ++run) {
            const QByteArray& image = images[run % 2];
            model->blockSignals(true);
            model->loadDeviceData(image.constData(), image.size());
            model->blockSignals(false);
            clock.start();
            QMetaObject::invokeMethod(item, "load");
            ms << clock.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
        }
        const double one = Bench::median(ms);
        std::printf("    %-22s %7.3f ms x %2d = %7.2f ms\n", part.what, one, part.count,
                    one * part.count);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("JACK_NO_START_SERVER", "1");
    if (qEnvironmentVariableIsEmpty("QUINTREL_MIDI_API"))
        qputenv("QUINTREL_MIDI_API", "jack");
    // The setters and the refresh log every value; the figure is the scene's, not the log's.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    AppSettings::setFilePath(dir.filePath(QStringLiteral("settings.ini")));
    QApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 200;

    MainWindow mainWindow;
    QQuickWindow* window = SceneItems::window(mainWindow);
    if (!window) {
        std::fprintf(stderr, "no scene window\n");
        return 1;
    }
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    if (!frames.wait(10000)) {
        std::fprintf(stderr, "no first frame\n");
        return 1;
    }

    // The banks not shown at start are built after the first frame; the refresh is timed
    // with every page there.
    QQuickItem* mainPage = SceneItems::find(window->contentItem(), QStringLiteral("mainPage"));
    QElapsedTimer building;
    building.start();
    while (mainPage && !mainPage->property("allBanksBuilt").toBool() && building.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!mainPage || !mainPage->property("allBanksBuilt").toBool()) {
        std::fprintf(stderr, "the banks were not all built\n");
        return 1;
    }

    DataManagement* model = mainWindow.dataManagement();
    const QByteArray images[2] = {reply(1), reply(2)};
    QVector<double> ms;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        const QByteArray& image = images[run % 2];
        clock.start();
        model->loadDeviceData(image.constData(), image.size());
        ms << clock.nsecsElapsed() / 1e6;
        // What the refresh left for later (polish, repaint) happens between runs.
        QCoreApplication::processEvents();
    }

    const double middle = Bench::median(ms);
    std::printf("full refresh (loadDeviceData with a new image until every page has shown it), "
                "%d runs\n",
                runs);
    std::printf("  one frame at 60 Hz:          %8.2f ms\n", kFrameMs);
    std::printf("  refresh, median:             %8.2f ms  (90th percentile %.2f ms)\n", middle,
                percentile(ms, 0.9));
    std::printf("  ratio refresh/frame:         %8.2f      goal below 4 ms: %s\n",
                middle / kFrameMs, middle < 4.0 ? "met" : "missed");
    printParts(window, model, images, std::max(20, runs / 4));
    return 0;
}
