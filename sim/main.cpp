/*
 * Runs the simulator as a process: reads the options, picks the start image and the update mode,
 * connects the simulator to its control channel and to the application's exit, and enters the
 * event loop. The exit status is 2 for bad options or a bad image, 1 when starting fails or the
 * simulator reports a fatal error, and 128 plus the number for a signal.
 */
#include "app/TerminationSignals.h"
#include "sim/ControlChannel.h"
#include "sim/HidGadgetUpdateMode.h"
#include "sim/SimImage.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"
#include "sim/SocketUpdateMode.h"
#include "sim/UhidUpdateMode.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int fail(const QString& message, int code)
{
    std::fprintf(stderr, "quintrel-sim: %s\n", qPrintable(message));
    return code;
}

// An empty result is what main() takes as failure, with the reason in `error`.
QByteArray startImage(const SimOptions& options, QString* error)
{
    if (options.presetFile.isEmpty())
        return SimImage::builtIn();
    return SimImage::fromPresetFile(options.presetFile, error);
}

std::unique_ptr<UpdateModeService> createUpdateMode(const SimOptions& options)
{
    if (options.hidDevice == QLatin1String("usb"))
        return std::make_unique<HidGadgetUpdateMode>(options.firmwareOut,
                                                     QString::fromUtf8(options.serial));
    if (options.hidDevice == QLatin1String("uhid"))
        return std::make_unique<UhidUpdateMode>(options.firmwareOut);
    // The socket serves any other value of hidDevice.
    return std::make_unique<SocketUpdateMode>(options.hidSocket, options.firmwareOut);
}

} // namespace

int main(int argc, char** argv)
{
    // Output to a pipe would otherwise be held back in blocks; with line buffering a reader gets
    // each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quintrel-sim"));

    const SimOptions options = SimOptions::parse(QCoreApplication::arguments());
    if (!options.error.isEmpty())
        return fail(options.error + QStringLiteral("\n\n") + SimOptions::helpText(), 2);
    if (options.showHelp) {
        std::fputs(qPrintable(SimOptions::helpText()), stdout);
        return 0;
    }
    QString error;
    const QByteArray image = startImage(options, &error);
    if (image.isEmpty())
        return fail(error, 2);

    // Declared before the simulator, which gets a bare pointer to it, and so destroyed after it.
    // The control channel's lambda refers to the simulator and is declared later for the same
    // reason.
    const std::unique_ptr<UpdateModeService> updateMode = createUpdateMode(options);
    Simulator simulator(options, image, updateMode.get());
    ControlChannel control([&simulator](const QString& line) { return simulator.execute(line); });
    QObject::connect(&simulator, &Simulator::announced, &ControlChannel::printLine);
    // Queued, so that a quit requested before app.exec() still takes effect; a direct call to
    // quit() would do nothing at that point.
    QObject::connect(&simulator, &Simulator::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&simulator, &Simulator::fatalError, &app, [](const QString& message) {
        fail(message, 1);
        QCoreApplication::exit(1);
    });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [](int signalNumber) {
        // The orderly exit closes the JACK client; should libjack block there
        // (its server ending at the same moment), SIGALRM's default action
        // ends the process anyway.
        ::alarm(3);
        // SIGTERM, number 15, gives 143.
        QCoreApplication::exit(128 + signalNumber);
    });

    if (!options.controlSocket.isEmpty() && !control.listen(options.controlSocket, &error))
        return fail(error, 1);
    if (!simulator.start(&error))
        return fail(error, 1);
    control.readStandardInput();
    // Printed once the control socket, if there is one, is listening and the simulator has
    // started, so a parent process can wait for this line.
    ControlChannel::printLine(QStringLiteral("ready"));
    return app.exec();
}
