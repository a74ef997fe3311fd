/*
 * Settles everything that can end the program early, such as bad options, help or another running
 * instance, before it creates the application object. After that it sets up signals and logging,
 * starts the demo if asked, and opens the window. The order of the local objects matters, because
 * they are destroyed in reverse when main() returns.
 */
#include "app/AppSettings.h"
#include "app/HomeFolder.h"
#include "app/LogWriter.h"
#include "app/MainWindow.h"
#include "app/SingleInstanceGuard.h"
#include "app/StartupOptions.h"
#include "app/TerminationSignals.h"
#include "app/demo/DemoRig.h"
#include "ui/SceneTypes.h"

#include <QApplication>
#include <QtQml>
#include <cstdio>

namespace {

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Parsed from argv by hand, since no QApplication exists yet; help and version therefore work
    // without a display.
    const StartupOptions options = StartupOptions::parse(argumentList(argc, argv));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(options.error),
                     qPrintable(StartupOptions::helpText()));
        return 2;
    }
    if (options.showHelp || options.showVersion) {
        const QString text =
            options.showHelp ? StartupOptions::helpText() : StartupOptions::versionText() + '\n';
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    HomeFolder::ensure("quintrel-editor");
    QApplication::setApplicationName(QStringLiteral("quintrel-editor"));
    QApplication::setOrganizationName(QStringLiteral("Kalvor"));
    QApplication::setApplicationVersion(StartupOptions::versionText());
    // Comes before the demo and the window, so that both already run with the chosen settings
    // file.
    options.applySettingsFile();

    const QString instanceKey = QStringLiteral("Kalvor Quintrel M70");
    // value(0) gives an empty string when no preset file was named, where first() would need a
    // non-empty list.
    if (SingleInstanceGuard::isAnotherInstanceRunning(instanceKey, options.presetFiles.value(0)))
        return 0;

    SceneTypes::registerAll();
    QApplication app(argc, argv);

    // Ctrl+C in a terminal (or a session manager's SIGTERM) ends the event loop, so the
    // window closes its ports and the demo stops what it started.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);

    installLogHandler(QStringLiteral("Log"), 1024, true);
    qDebug() << Q_FUNC_INFO << "================progress start================";
    SingleInstanceGuard::startListening();

    // Declared before the window, so the window closes its ports before the demo stops.
    DemoRig demo;
    // The result is ignored on purpose: without the demo the editor still opens.
    if (options.demo)
        demo.start();
    MainWindow window;
    // Set only now because the handler refers to the window.
    SingleInstanceGuard::setOpenHandler([&window](const QString& path) { window.openPath(path); });
    if (!options.presetFiles.isEmpty())
        window.openPath(options.presetFiles.first());
    // Once the loop ends, the window goes first, then the demo, and the application object last,
    // so the demo's processes are stopped while it still exists.
    return app.exec();
}
