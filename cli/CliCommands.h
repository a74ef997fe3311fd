#pragma once

#include "cli/CliOptions.h"
#include "cli/ControllerChoice.h"
#include "model/PresetInput.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ControllerSession;
class RtMidiBackend;

/// Runs one command of quintrel-cli and gives its exit status: 0 done, 1 failed; diff as diff
/// and cmp give it (0 equal, 1 different, 2 trouble). Results go to standard output, messages
/// to standard error.
class CliCommands
{
public:
    static constexpr int Done = 0;
    static constexpr int Failed = 1;
    static constexpr int Different = 1;
    static constexpr int Trouble = 2;

    explicit CliCommands(const CliOptions& options);
    ~CliCommands();

    int run();

private:
    int list();
    int get();
    int send();
    int diff();
    int exportJson();
    int importJson();
    int firmwareUpdate();

    /// A preset file of exactly 1010 bytes, or a JSON document read as import reads it.
    bool readPreset(const QString& path, QByteArray* image);
    /// A named file, or standard input for "-".
    bool readInput(const QString& path, PresetInput::Contents* contents);
    /// A preset file, or its record on standard output for "-".
    bool writePreset(const QString& path, const QByteArray& image);
    ControllerChoice choice();
    bool readDocument(const QString& path, const QByteArray& json, QByteArray* image);
    bool connectController();
    bool readController(QByteArray* image);
    bool verifySent(const QByteArray& sent);
    RtMidiBackend& backend();
    QString noControllerText();

    CliOptions m_options;
    std::unique_ptr<RtMidiBackend> m_backend;
    std::unique_ptr<ControllerSession> m_session;
};
