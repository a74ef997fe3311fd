/*
 * Turns the arguments of quintrel-cli into a CliOptions value and supplies its help and version
 * texts. The argc/argv parse decodes each argument and hands the list to the other parse, which
 * sorts it into options and positional arguments and then has check compare the result with the
 * command's entry in one static table. That table also feeds the usage errors and the help, so a
 * command's limits and its text sit together. Faults are not thrown: the first one found is put
 * into the error field and ends the parsing, so a caller has to look at error before it uses the
 * other fields.
 */
#include "cli/CliOptions.h"

#include "Version.h"

#include <QFile>
#include <QTextCodec>
#include <QVector>

namespace {

// The longest wait --timeout accepts, 3,600,000 ms or one hour. setTimeout puts this constant into
// its error message too, so the message follows a change here.
constexpr int MaxTimeoutMs = 3600 * 1000;

// How a command treats -o. check tests for None and Required only; Optional passes both tests, so
// the command runs with or without an output file.
enum class OutputOption
{
    // An -o with a file name is refused.
    None,
    Optional,
    Required
};

// One row of the command table. check reads the limits and flags, helpText the usage and
// description. The rows are filled by position, so the order of the fields matters.
struct CommandInfo
{
    // Matched exactly and with regard to case by commandNamed. check also compares some commands
    // by literal name, so a renamed command has to be changed there as well.
    const char* name;
    // Written without the program's name, because the error messages and helpText put
    // "quintrel-cli" in front of it.
    const char* usage;
    // Both bounds are inclusive and count the positional arguments after the command. The file of
    // -o is not among them: import has 1 and 1 although it names two files.
    int minFiles;
    int maxFiles;
    OutputOption output;
    /// Which of --json and --controller the command takes.
    bool takesJson;
    bool takesController;
    // Ends with a newline; helpText adds one more, which leaves a blank line before the common
    // options.
    const char* description;
};

// The one list of commands. It is built on the first call and never changed afterwards, so
// references and pointers into it stay valid while the program runs.
const QVector<CommandInfo>& commands()
{
    // In each row the two flags stand side by side, JSON first and controller second. Both are
    // bool, so swapping them compiles without a warning and makes check accept the wrong option:
    // list has true, false and get has false, true.
    static const QVector<CommandInfo> table = {
        {"list", "list", 0, 0, OutputOption::None, true, false,
         "Lists the controllers present, one line each: its number (for --controller), the\n"
         "firmware version and serial number it reports, and its MIDI ports. With --json, one\n"
         "document: {\"controllers\": [{\"number\": 1, \"firmware\": \"1.2.3\", \"serial\": ...,\n"
         "\"input\": PORT, \"output\": PORT}]} (serial null when none came). Exit status 1\n"
         "when there is none or one does not answer in time.\n"},
        {"get", "get FILE.stm", 1, 1, OutputOption::None, false, true,
         "Reads the configuration from the controller into the preset file FILE.stm. The\n"
         "file is replaced only once the whole preset is on disk, as the editor saves. With\n"
         "\"-\" the preset goes to standard output.\n"},
        {"send", "send FILE.stm", 1, 1, OutputOption::None, true, true,
         "Writes the preset FILE.stm to the controller, then reads the configuration back and\n"
         "compares it with what was sent. Succeeds only when the controller holds every\n"
         "setting; otherwise lists each setting it holds differently, by name. A knob type\n"
         "stored as 1 or as 2 counts as the same (pitch bend), as the editor's knob page\n"
         "treats them.\n"
         "FILE.stm may also be a JSON document in the form export writes; it is read as\n"
         "import reads it, and refused for the same faults.\n"
         "With --json, one document on standard output: {\"verified\": true, \"differences\":\n"
         "[]}, or false with each difference as diff --json gives it (\"old\" what was sent,\n"
         "\"new\" what the controller holds).\n"},
        {"diff", "diff A.stm [B.stm]", 1, 2, OutputOption::None, true, true,
         "Lists the settings that differ between the presets A.stm and B.stm or, without\n"
         "B.stm, between A.stm and the configuration the controller holds; one line each,\n"
         "the value in A first:\n"
         "  bank B / pad 5 / note: 60 (C4) -> 62 (D4)\n"
         "Exit status as diff(1) and cmp(1) give it: 0 when they are equal, 1 when they\n"
         "differ, 2 on trouble (a file that cannot be read, no controller, wrong usage).\n"
         "Either file may also be a JSON document in the form export writes.\n"
         "With --json, one document: {\"differences\": [{\"name\": \"bank B / pad 5 / note\",\n"
         "\"offset\": 427, \"old\": 60, \"new\": 62, \"oldText\": \"60 (C4)\", \"newText\":\n"
         "\"62 (D4)\"}]}; offset is the setting's byte in the configuration image.\n"},
        {"export", "export FILE.stm [-o FILE.json]", 1, 1, OutputOption::Optional, false, false,
         "Writes every setting of the preset FILE.stm as a JSON document, to FILE.json or\n"
         "to standard output. The settings are grouped by the parts of their names\n"
         "(\"bank B\": {\"pad 5\": {\"note\": 60, ...}}); notes are numbers with the note name\n"
         "beside them, colours \"#rrggbb\", switches true or false, types and other choices\n"
         "their labels, and \"formatVersion\" names the form. Importing the document gives\n"
         "back the same preset, byte for byte. FILE.stm may also be such a document.\n"},
        {"import", "import FILE.json -o FILE.stm", 1, 1, OutputOption::Required, false, false,
         "Reads a JSON document in the form export writes into the preset file FILE.stm.\n"
         "Every setting must be there with a value in its range; the note names beside the\n"
         "notes are not read. A document with a value out of range or of the wrong type, an\n"
         "unknown key, a missing setting or no \"formatVersion\" is refused, each fault named\n"
         "with what the setting allows, and nothing is written.\n"},
        {"serial-update", "serial-update FILE [--port DEVICE]", 1, 1, OutputOption::None, false,
         false,
         "Sends the firmware FILE with YMODEM over the serial port DEVICE (default: the\n"
         "settings' Serial/Port, /dev/ttyUSB0) at 115200 baud, 8 data bits, no parity, 1\n"
         "stop bit, to a controller waiting in its serial update mode. It waits up to 30 s\n"
         "for the receiver to ask for the file. Progress goes to standard error, the final\n"
         "status to standard output: finished, aborted (the receiver cancelled), timeout\n"
         "(the receiver never asked) or error. Exit status 0 only when finished.\n"},
        {"firmware-check", "firmware-check", 0, 0, OutputOption::None, false, true,
         "Reads the controller's firmware version and asks the firmware server (the\n"
         "settings' Firmware/Host, Port, User and Password, as the editor does) what it\n"
         "offers. Prints the controller's version, then \"up to date\" or the offered version\n"
         "with the file name and its notes. Exit status 1 when the controller or the server\n"
         "does not answer, or the server's description cannot be used.\n"},
        {"firmware-update", "firmware-update FILE | --online", 0, 1, OutputOption::None, false,
         true,
         "With --online, first downloads the firmware the firmware server offers when it is\n"
         "newer than the controller's (as firmware-check finds it; checked against the\n"
         "description's SHA-256 when it names one) into the editor's data folder, and\n"
         "updates with that file; nothing newer, or a failed download, exits with 1 before\n"
         "the controller is touched.\n"
         "Writes the firmware FILE into the controller over HID. First the controller's\n"
         "configuration is kept as the preset before-update-<date>-<time>.stm in the\n"
         "editor's data folder (~/.local/share/Kalvor/quintrel-editor); then the controller\n"
         "is asked to enter its update mode, takes the firmware in 62-byte reports and\n"
         "restarts. Progress goes to standard error, the firmware the controller reports\n"
         "afterwards to standard output. Exit status 0 only when the controller took the\n"
         "whole file; an empty or unreadable FILE is refused before the controller is\n"
         "touched. The HID system is the settings' Hid/Backend (hidapi, or\n"
         "sim:<socket path> for quintrel-sim); QUINTREL_HID overrides it. Do not unplug\n"
         "the controller while it runs.\n"},
    };
    return table;
}

// Finds a command's row, or gives nullptr for a name that is not in the table, the empty name
// included. helpText relies on that for its general help and check for its "unknown command"
// error.
const CommandInfo* commandNamed(const QString& name)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle once the loop ends.
    for (const CommandInfo& info : commands()) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

const char* const ProgramUsage =
    "Usage: quintrel-cli [--settings FILE] [--timeout MS] [--controller N|SERIAL] [--json]\n"
    "                    [--quiet|--verbose] COMMAND [ARGUMENTS]\n";

// Shown in the general help and in each command's help. The commands named beside --controller and
// --json repeat the flags of the table, and the 3000 repeats DefaultTimeoutMs; nothing ties them
// together, so change both places at once.
const char* const CommonOptions =
    "Options (before or after the command):\n"
    "  --settings FILE  read the settings from FILE instead of the editor's settings.ini;\n"
    "                   FILE must exist\n"
    "  --timeout MS     wait at most MS milliseconds for each answer of the controller\n"
    "                   (default 3000); a read without an answer is asked once more\n"
    "  --controller N|SERIAL\n"
    "                   the controller numbered N by list, or the one sending that serial\n"
    "                   number (get, send, diff, firmware-check, firmware-update); needed\n"
    "                   when more than one is present\n"
    "  --json           the result as JSON on standard output (list, diff, send)\n"
    "  --quiet          only errors: no lines that report success\n"
    "  --verbose        also write the MIDI link's diagnostics to standard error\n"
    "  -h, --help       show this help; after a command, the command's help\n"
    "  -v, --version    show the version\n";

// The summary of commands for the general help, kept by hand beside the table: a new row there
// does not appear here by itself. The empty last line separates it from the common options that
// follow.
const char* const ProgramDescription =
    "The Kalvor Quintrel M70 pad controller from a terminal: read, write and compare its\n"
    "configuration, and keep it in preset files (.stm) or as JSON.\n"
    "\n"
    "Commands:\n"
    "  list                            the controllers present: firmware, serial number, ports\n"
    "  get FILE.stm                    read the controller's configuration into a preset\n"
    "  send FILE.stm                   write a preset to the controller and check it holds it\n"
    "  diff A.stm [B.stm]              the settings that differ between two presets, or\n"
    "                                  between a preset and the controller\n"
    "  export FILE.stm [-o FILE.json]  every setting of a preset as JSON\n"
    "  import FILE.json -o FILE.stm    a JSON document back into a preset\n"
    "  serial-update FILE [--port DEVICE]\n"
    "                                  send a firmware file over a serial port (YMODEM)\n"
    "  firmware-check                  the controller's firmware and the server's offer\n"
    "  firmware-update FILE            write a firmware file into the controller\n"
    "  firmware-update --online        download the newer firmware and write it\n"
    "  help [COMMAND]                  this help, or a command's\n"
    "\n";

// Closes the general help only. It begins with an empty line because CommonOptions ends without
// one.
const char* const ProgramNotes =
    "\n"
    "A preset file holds exactly 1010 bytes; send, diff and export refuse a file of another\n"
    "size. They also take a JSON document in the form export writes (a file that starts\n"
    "with \"{\"), read as import reads it.\n"
    "\n"
    "A FILE argument or -o FILE given as \"-\" is standard input or standard output.\n"
    "\n"
    "Exit status: 0 done; 1 the operation failed (no controller, no answer in time, a\n"
    "mismatch, a file that cannot be read or written); 2 wrong usage, or a --settings file\n"
    "that does not exist. diff exits as diff(1) and cmp(1) do: 0 equal, 1 different, 2\n"
    "trouble. Results go to standard output, messages (success among them) to standard\n"
    "error.\n"
    "\n"
    "The MIDI system is the one the editor uses: Midi/Api in the settings (auto, alsa,\n"
    "jack); the environment variable QUINTREL_MIDI_API overrides it.\n"
    "\n"
    "Beside the editor: quintrel-cli opens MIDI ports of its own, so it may run while the\n"
    "editor is connected. The controller answers every program on its one output, so both\n"
    "hear every answer, and each takes only the answers to its own requests: quintrel-cli\n"
    "ignores an answer that came before its request or while it waits for none of that\n"
    "kind, and the editor loads a configuration only when it asked for one, so a \"get\"\n"
    "beside the editor leaves the editor's unsaved edits alone. A \"send\" changes the\n"
    "controller under a running editor, which shows the new settings once it reads the\n"
    "configuration again.\n";

/// The bytes of an argument as a shell would quote them: printable ASCII as it is, every
/// other byte as \xHH.
QString escapedBytes(const QByteArray& bytes)
{
    // Works on the raw bytes, since this text is wanted just when decoding them has failed. The
    // cast to uchar matters where char is signed: the byte E9 would otherwise be negative and not
    // come out as two digits. Only the digits are put in upper case, so that byte becomes \xE9
    // with a small x.
    QString text;
    for (const char c : bytes) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") +
                    QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString encodingName()
{
    // The codec pointer can be null, and the name is only needed for a message, so a placeholder
    // word takes its place then.
    const QTextCodec* codec = QTextCodec::codecForLocale();
    return codec ? QString::fromLatin1(codec->name()) : QStringLiteral("unknown");
}

// Compares the whole argument, so short flags cannot be joined: "-hv" matches neither -h nor -v
// and ends as an unknown option.
bool isFlag(const QString& argument, const char* shortForm, const char* longForm)
{
    return argument == QLatin1String(shortForm) || argument == QLatin1String(longForm);
}

} // namespace

CliOptions CliOptions::parse(const QStringList& arguments)
{
    CliOptions options;
    QStringList positional;
    // Set by "--". From then on every argument is positional, which lets a file name begin with a
    // dash: "get -- -old.stm" gives the file "-old.stm".
    bool optionsEnded = false;
    // Stops at the first error, so a later argument cannot overwrite its message. takeOption may
    // move i forward over an option's value, and the loop's own step then goes on to the argument
    // after it.
    for (int i = 0; i < arguments.size() && options.error.isEmpty(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" is a file argument and must be tested before the options, since it starts
        // with a dash too. An empty argument does not start with one, so it also counts as
        // positional.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith('-'))
            positional << argument;
        else if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (!options.takeOption(arguments, &i))
            options.error = QStringLiteral("unknown option \"%1\"").arg(argument);
    }
    // Returns before command and files are filled in, and skips check, whose messages would
    // replace the more exact one already set.
    if (!options.error.isEmpty())
        return options;
    // The first positional argument is the command wherever it stands among the options: "--json
    // diff a.stm" and "diff a.stm --json" give the same result.
    if (!positional.isEmpty())
        options.command = positional.takeFirst();
    options.files = positional;
    options.check();
    return options;
}

CliOptions CliOptions::parse(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // The undecoded bytes are kept for the comparison below and for the error message.
        const QByteArray raw(argv[i]);
        const QString decoded = QFile::decodeName(raw);
        // Applies to options as well as file names, as nothing is sorted yet. The first argument
        // that fails ends the parse with a fresh object holding only the error. The message fills
        // both placeholders in one call, so a percent sign in the file name is not taken for a
        // placeholder.
        if (QFile::encodeName(decoded) != raw) {
            CliOptions options;
            options.error = QStringLiteral("\"%1\" is not valid in this system's character "
                                           "encoding (%2): read as text it would name another "
                                           "file, so nothing was read or written. Rename the "
                                           "file, or run under a locale whose encoding holds "
                                           "the name")
                                .arg(escapedBytes(raw), encodingName());
            return options;
        }
        arguments << decoded;
    }
    return parse(arguments);
}

// Takes the option at index and returns false only when it does not know it. A known option with a
// missing or bad value returns true and sets error. When an option is repeated, the last value
// counts.
bool CliOptions::takeOption(const QStringList& arguments, int* index)
{
    const QString& argument = arguments.at(*index);
    // Help only sets a flag and parsing goes on, so an unknown option after --help still ends in
    // an error.
    if (isFlag(argument, "-h", "--help")) {
        showHelp = true;
        return true;
    }
    if (isFlag(argument, "-v", "--version")) {
        showVersion = true;
        return true;
    }
    // Options are recorded without regard to the command, which may come later in the list. check
    // decides whether they fit once everything has been read.
    if (argument == QLatin1String("--verbose")) {
        verbose = true;
        return true;
    }
    if (argument == QLatin1String("--online")) {
        online = true;
        return true;
    }
    if (argument == QLatin1String("--json")) {
        json = true;
        return true;
    }
    if (isFlag(argument, "-q", "--quiet")) {
        quiet = true;
        return true;
    }
    // Cuts at the first equals sign: "--timeout=500" gives "--timeout". The flags above were
    // compared whole, so "--json=1" gets this far, matches no option that takes a value and is
    // reported as unknown.
    const QString name = argument.section(QLatin1Char('='), 0, 0);
    const bool isOutput = isFlag(name, "-o", "--output");
    if (!isOutput && name != QLatin1String("--settings") && name != QLatin1String("--timeout") &&
        name != QLatin1String("--port") && name != QLatin1String("--controller"))
        return false;
    // An empty value for --controller is stored as two quote characters, because an empty
    // controller field means that the option was not given. Without this, --controller "" would
    // pass as if it had been left out.
    QString value;
    if (!takeValue(arguments, index, &value))
        error = QStringLiteral("%1 needs a value").arg(name);
    else if (isOutput)
        output = value;
    else if (name == QLatin1String("--settings"))
        settingsFile = value;
    else if (name == QLatin1String("--port"))
        port = value;
    else if (name == QLatin1String("--controller"))
        controller = value.isEmpty() ? QStringLiteral("\"\"") : value;
    else
        setTimeout(value);
    // True even after an error, since the option itself was recognised; false would make parse
    // replace the message with "unknown option".
    return true;
}

// Gets the value from "name=value" or from the next argument, and moves index forward only in the
// second case. Returns false when the option is the last argument and has no equals sign.
bool CliOptions::takeValue(const QStringList& arguments, int* index, QString* value)
{
    const QString& argument = arguments.at(*index);
    // Takes all that follows the first equals sign, so later ones stay in the value:
    // "--settings=a=b.ini" gives "a=b.ini". Nothing after the sign gives an empty value, which
    // still counts as given.
    if (argument.contains(QLatin1Char('='))) {
        *value = argument.section(QLatin1Char('='), 1);
        return true;
    }
    // The next argument is taken whatever it looks like. That is what lets "-o -" name standard
    // output, but it also makes "--timeout --json" read "--json" as the number, which setTimeout
    // then refuses.
    if (*index + 1 >= arguments.size())
        return false;
    *value = arguments.at(++*index);
    return true;
}

void CliOptions::setTimeout(const QString& value)
{
    bool isNumber = false;
    // toInt gives 0 when the text is not a whole number, so timeoutMs is overwritten even when the
    // value is refused; it holds a usable wait only while error is empty. 1 and 3600000 are
    // accepted, while 0, 3600001 and "2.5" are not.
    timeoutMs = value.toInt(&isNumber);
    if (!isNumber || timeoutMs < 1 || timeoutMs > MaxTimeoutMs)
        error = QStringLiteral("--timeout wants milliseconds from 1 to %1, not \"%2\"")
                    .arg(MaxTimeoutMs)
                    .arg(value);
}

// Compares the collected options with the command and sets error at the first mismatch. It needs
// the complete command line, so parse calls it last.
void CliOptions::check()
{
    // Rewrites "help diff" into the same state as "diff --help", so the rest of the program knows
    // one form of help only.
    if (command == QLatin1String("help")) {
        showHelp = true;
        // Without an argument value(0) gives an empty string, and the empty command then stands
        // for the general help.
        command = files.value(0);
        if (files.size() > 1)
            error = QStringLiteral("help takes at most one command");
        // The name has moved into command, so it must not remain as a file argument.
        files.clear();
    }
    // Help or version without a command is a complete command line; anything else without one
    // falls through to the error below.
    if (!error.isEmpty() || (command.isEmpty() && (showHelp || showVersion)))
        return;
    if (command.isEmpty()) {
        error = QStringLiteral("no command given");
        return;
    }
    // Looked up before help is granted, so help for an unknown command is an error instead of the
    // general text.
    const CommandInfo* info = commandNamed(command);
    if (!info) {
        error = QStringLiteral("unknown command \"%1\"").arg(command);
        return;
    }
    // Leaves before the arguments are counted, so "get --help" is valid although get needs a file.
    if (showHelp || showVersion)
        return;
    // One chain, so the first mismatch gives the message. firmware-update has passed the count
    // with 0 or 1 files when its own rule is reached: online equals "has a file" both when the two
    // are given together and when both are missing, and each of these is wrong. The standard
    // streams are looked at only when all else fits.
    if (files.size() < info->minFiles || files.size() > info->maxFiles)
        error = QStringLiteral("wrong number of arguments; usage: quintrel-cli %1")
                    .arg(QLatin1String(info->usage));
    else if (info->output == OutputOption::None && !output.isEmpty())
        error = QStringLiteral("%1 takes no -o").arg(command);
    else if (info->output == OutputOption::Required && output.isEmpty())
        error = QStringLiteral("%1 needs -o FILE").arg(command);
    else if (!port.isEmpty() && command != QLatin1String("serial-update"))
        error = QStringLiteral("%1 takes no --port").arg(command);
    else if (online && command != QLatin1String("firmware-update"))
        error = QStringLiteral("%1 takes no --online").arg(command);
    else if (command == QLatin1String("firmware-update") && online == (files.size() == 1))
        error = QStringLiteral("firmware-update takes either FILE or --online; usage: "
                               "quintrel-cli %1")
                    .arg(QLatin1String(info->usage));
    else if (json && !info->takesJson)
        error = QStringLiteral("%1 takes no --json").arg(command);
    else if (!controller.isEmpty() && !info->takesController)
        error = QStringLiteral("%1 takes no --controller").arg(command);
    else if (quiet && verbose)
        error = QStringLiteral("--quiet and --verbose exclude each other");
    else
        checkStandardStreams();
}

// Standard input holds one file. The firmware commands read their file more than once (its
// size first, then the reports), so they take a named file only.
void CliOptions::checkStandardStreams()
{
    // Catches "diff - -", whose second read would find the input used up. With firmware-update
    // --online there is no file, value(0) is empty and the second test does not apply.
    if (files.count(QStringLiteral("-")) > 1)
        error = QStringLiteral("standard input (\"-\") can be read only once");
    else if ((command == QLatin1String("serial-update") ||
              command == QLatin1String("firmware-update")) &&
             files.value(0) == QLatin1String("-"))
        error = QStringLiteral("%1 reads its firmware from a named file, not from standard input")
                    .arg(command);
}

// Gives a command's help, or the whole program's when the name is empty or unknown.
QString CliOptions::helpText(const QString& command)
{
    const CommandInfo* info = commandNamed(command);
    if (!info)
        return QLatin1String(ProgramUsage) + QLatin1Char('\n') + QLatin1String(ProgramDescription) +
               QLatin1String(CommonOptions) + QLatin1String(ProgramNotes);
    // The three texts are filled in by a single arg call, which does not search inserted text
    // again, so a percent sign followed by a digit in a description would stay as written.
    return QStringLiteral("Usage: quintrel-cli [options] %1\n\n%2\n%3")
        .arg(QLatin1String(info->usage), QLatin1String(info->description),
             QLatin1String(CommonOptions));
}

QString CliOptions::versionText()
{
    // The version is joined to the literal at compile time, so the macro has to expand to a plain
    // string literal; a variable would not compile here.
    return QStringLiteral("quintrel-cli " QUINTREL_VERSION_STRING);
}
