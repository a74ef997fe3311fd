#pragma once

#include <QString>
#include <QStringList>

/// The command line of quintrel-cli: the global options, one command and its arguments.
/// Options may stand before or after the command.
class CliOptions
{
public:
    static constexpr int DefaultTimeoutMs = 3000;

    /// Parses the arguments without the program name. Sets `error` when they are wrong.
    static CliOptions parse(const QStringList& arguments);
    /// Parses main's arguments (argv[0], the program, is skipped). An argument whose bytes
    /// the system's encoding does not give back unchanged is refused: decoded, it would
    /// name another file (each byte that is not valid UTF-8 turns into U+FFFD, which is
    /// written back as EF BF BD).
    static CliOptions parse(int argc, const char* const* argv);

    /// The program's help text, or a command's when `command` is given.
    static QString helpText(const QString& command = QString());
    static QString versionText();

    /// "list", "get", "send", "diff", "export" or "import"; empty with showHelp or
    /// showVersion alone.
    QString command;
    /// The command's file arguments.
    QStringList files;
    /// The file given with -o.
    QString output;
    QString settingsFile;
    /// The serial device given with --port (serial-update only).
    QString port;
    /// --online (firmware-update only): download the server's newer firmware and use it.
    bool online = false;
    int timeoutMs = DefaultTimeoutMs;
    /// --controller: a number as list gives it (from 1) or a serial number; empty for the
    /// only controller present.
    QString controller;
    /// --json (list, diff, send): the result as one JSON document on standard output.
    bool json = false;
    /// --quiet: only errors; lines that report success are left out.
    bool quiet = false;
    bool verbose = false;
    bool showHelp = false;
    bool showVersion = false;
    /// Empty when the command line is valid.
    QString error;

private:
    bool takeOption(const QStringList& arguments, int* index);
    static bool takeValue(const QStringList& arguments, int* index, QString* value);
    void setTimeout(const QString& value);
    void check();
    void checkStandardStreams();
};
