#pragma once

#include "cli/CliOptions.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ControllerSession;
class RtMidiBackend;

/// Runs one command of quintrel-cli and gives its exit status: 0 done, 1 failed. Results go
/// to standard output, messages to standard error.
class CliCommands
{
public:
    static constexpr int Done = 0;
    static constexpr int Failed = 1;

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
