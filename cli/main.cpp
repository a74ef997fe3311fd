#include "app/AppSettings.h"
#include "app/HomeFolder.h"
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "midi/MidiSystemMessages.h"
#include "midi/RtMidiBackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int WrongUsage = 2;

bool s_verbose = false;

// The MIDI link's own lines (ports opened, answers ignored) are diagnostics: only warnings
// reach standard error unless --verbose asks for all of them.
void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (!s_verbose && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    std::fprintf(stderr, "quintrel-cli: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    const CliOptions options = CliOptions::parse(argc, argv);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "quintrel-cli: %s\nTry \"quintrel-cli --help\".\n",
                     qPrintable(options.error));
        return WrongUsage;
    }
    if (options.showHelp || options.showVersion) {
        const QString text = options.showHelp ? CliOptions::helpText(options.command)
                                              : CliOptions::versionText() + QLatin1Char('\n');
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    // A settings file that is not there is most likely a mistyped name: read as empty, it
    // would quietly stand for the defaults. No command of this program writes settings.
    if (!options.settingsFile.isEmpty() && !QFileInfo(options.settingsFile).isFile()) {
        std::fprintf(stderr, "quintrel-cli: the settings file %s does not exist\n",
                     qPrintable(options.settingsFile));
        return WrongUsage;
    }
    HomeFolder::ensure("quintrel-cli");
    s_verbose = options.verbose;
    qInstallMessageHandler(writeMessage);
    MidiSystemMessages::install();
    // A patchbay (qjackctl, aconnect -l) shows whose ports these are.
    RtMidiBackend::setOwnClientName(QStringLiteral("quintrel-cli"));
    QCoreApplication app(argc, argv);
    // The editor's names, so that both programs read one settings file.
    QCoreApplication::setOrganizationName(QStringLiteral("Kalvor"));
    QCoreApplication::setApplicationName(QStringLiteral("quintrel-editor"));
    if (!options.settingsFile.isEmpty())
        AppSettings::setFilePath(options.settingsFile);
    return CliCommands(options).run();
}
