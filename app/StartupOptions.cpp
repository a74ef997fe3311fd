#include "app/StartupOptions.h"

#include "Version.h"
#include "app/AppSettings.h"
#include "i18n/LanguageSetting.h"

#include <QCommandLineParser>
#include <QFileInfo>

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

/// An option that QGuiApplication, its X11 platform plugin or QApplication take out of
/// argv for themselves.
struct QtOption
{
    const char* name;
    bool takesValue;
    /// Also accepted as "-name=value".
    bool joinable;
};

// They reach QApplication untouched through argv; the editor's own check only has to pass
// over them. X11 session restore starts the editor with -session.
constexpr QtOption QtOptions[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"geometry", true, false},
    {"title", true, false},
    {"icon", true, false},
    {"display", true, false},
    {"name", true, false},
    {"session", true, false},
    {"qmljsdebugger", true, true},
    {"style", true, true},
    {"stylesheet", true, true},
    {"reverse", false, false},
    {"nograb", false, false},
    {"dograb", false, false},
    {"widgetcount", false, false},
    {"testability", false, false},
};

/// Qt reads its options with one dash or two.
QString bareName(const QString& argument)
{
    if (argument.startsWith(QLatin1String("--")))
        return argument.mid(2);
    if (argument.startsWith(QLatin1Char('-')))
        return argument.mid(1);
    return QString();
}

/// How many arguments from @p argument on belong to one of Qt's options: 0 when it is
/// none of them.
int qtOptionLength(const QString& argument)
{
    const QString name = bareName(argument);
    if (name.isEmpty())
        return 0;
    for (const QtOption& option : QtOptions) {
        const QLatin1String optionName(option.name);
        if (name == optionName)
            return option.takesValue ? 2 : 1;
        if (option.joinable && name.startsWith(optionName + QLatin1Char('=')))
            return 1;
    }
    return 0;
}

QStringList withoutQtOptions(const QStringList& arguments)
{
    QStringList own;
    for (int i = 0; i < arguments.size(); ++i) {
        const int length = i == 0 ? 0 : qtOptionLength(arguments.at(i));
        if (length == 0)
            own << arguments.at(i);
        else
            i += length - 1;
    }
    return own;
}

} // namespace

StartupOptions StartupOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Long options with one dash too, as Qt's own are written: "-demo" is the option demo,
    // and an unknown "-xyz" is reported whole rather than as the letters x, y and z.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version(QStringList{"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(demoOption());
    parser.addOption(settingsOption());
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Preset files to open."),
                                 QStringLiteral("[FILE.stm...]"));

    StartupOptions options;
    if (!parser.parse(withoutQtOptions(arguments))) {
        options.error = parser.errorText();
        return options;
    }
    options.showHelp = parser.isSet(help);
    options.showVersion = parser.isSet(version);
    options.demo = parser.isSet(demoOption());
    options.settingsFile = parser.value(settingsOption());
    for (const QString& file : parser.positionalArguments())
        options.presetFiles << QFileInfo(file).absoluteFilePath();
    return options;
}

void StartupOptions::applySettingsFile() const
{
    if (settingsFile.isEmpty())
        return;
    AppSettings::setFilePath(settingsFile);
    LanguageSetting::setFilePath(settingsFile);
}

QString StartupOptions::helpText()
{
    return QStringLiteral(
        "Usage: quintrel-editor [options] [FILE.stm...]\n"
        "Configuration editor for the Kalvor Quintrel M70 pad controller.\n"
        "A preset FILE (.stm, or a JSON document as quintrel-cli exports it) is opened as\n"
        "File, Open opens it; the editor holds one preset, so of several the first. When an\n"
        "editor runs already, it opens the file and comes to the front.\n"
        "\n"
        "Options:\n"
        "  -h, --help         Show this help and exit.\n"
        "  -v, --version      Show the version and exit.\n"
        "  --demo             Start a simulated controller (and a private JACK server) as well.\n"
        "  --settings <file>  Read and write settings, the language among them, in <file>.\n"
        "\n"
        "Qt's own options, such as -platform <name>, -style <style> or -display <display>,\n"
        "are passed on to Qt.\n");
}

QString StartupOptions::versionText()
{
    return QStringLiteral(QUINTREL_VERSION_STRING);
}
