#include "app/StartupOptions.h"

#include "Version.h"

#include <QCommandLineParser>

namespace {

QCommandLineOption settingsOption()
{
    return {QStringLiteral("settings"), QStringLiteral("Read and write settings in <file>."),
            QStringLiteral("file")};
}

QCommandLineOption demoOption()
{
    return {QStringLiteral("demo"),
            QStringLiteral("Start a simulated controller (and a private JACK server) as well.")};
}

} // namespace

StartupOptions StartupOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version(QStringList{"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(demoOption());
    parser.addOption(settingsOption());

    StartupOptions options;
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    options.showHelp = parser.isSet(help);
    options.showVersion = parser.isSet(version);
    options.demo = parser.isSet(demoOption());
    options.settingsFile = parser.value(settingsOption());
    return options;
}

QString StartupOptions::helpText()
{
    return QStringLiteral(
        "Usage: quintrel-editor [options]\n"
        "Configuration editor for the Kalvor Quintrel M70 pad controller.\n"
        "\n"
        "Options:\n"
        "  -h, --help         Show this help and exit.\n"
        "  -v, --version      Show the version and exit.\n"
        "  --demo             Start a simulated controller (and a private JACK server) as well.\n"
        "  --settings <file>  Read and write settings in <file>.\n");
}

QString StartupOptions::versionText()
{
    return QStringLiteral(QUINTREL_VERSION_STRING);
}
