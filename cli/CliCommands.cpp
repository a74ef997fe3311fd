/*
 * Runs the one command named in the options and turns its outcome into an exit status. Commands
 * that need the controller make the MIDI backend on first use, choose a controller and open a
 * session, which the later reads and writes share. Settings travel between the steps as a
 * configuration image, taken from the controller, a binary preset or a JSON document; input files
 * are checked before a port is opened or a file written. Results go to standard output and
 * messages to standard error. The class's bool methods print their own reason before they return
 * false, so their callers only pass on a status.
 */
#include "cli/CliCommands.h"

#include "app/AppSettings.h"
#include "cli/FirmwareCheckCommand.h"
#include "cli/FirmwareUpdateCommand.h"
#include "cli/SerialUpdateCommand.h"
#include "midi/ControllerPortRule.h"
#include "midi/ControllerSession.h"
#include "midi/RtMidiBackend.h"
#include "model/ConfigImageLayout.h"
#include "model/PresetFile.h"
#include "model/PresetInput.h"
#include "model/PresetJson.h"
#include "model/SettingNames.h"
#include "model/SettingsDiff.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

using Layout = ConfigImageLayout;

namespace {

// As a path this means standard input where a preset is read and standard output where one is
// written.
const QString StandardStream = QStringLiteral("-");

// File-wide, because the free print functions below cannot see the options; the constructor sets
// it.
bool s_quiet = false;

// Text goes out in the local 8-bit encoding, whereas printJson writes the UTF-8 bytes of the
// document as they are.
void printResult(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

void printMessage(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quintrel-cli: ") + line + QLatin1Char('\n')), stderr);
}

/// A line that reports success without being the command's result: standard output may
/// carry a preset or a document, so it goes to standard error, and --quiet leaves it out.
void printSuccess(const QString& line)
{
    if (!s_quiet)
        printMessage(line);
}

void printJson(const QJsonObject& object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

// The flush is part of the check: fwrite may only have filled the buffer, and a full disk or a
// closed pipe then shows up when it is emptied.
bool writeStandardOutput(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
               size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// Only for input paths, since "-" is worded as standard input.
QString shownName(const QString& path)
{
    return path == StandardStream ? QStringLiteral("standard input") : path;
}

// Lets a command report its reason and return its status in one statement.
int fail(const QString& message)
{
    printMessage(message);
    return CliCommands::Failed;
}

// "old" and "new" carry the raw values and the two text fields the same values as a reader would
// see them. "old" belongs to the image that was passed to compare first.
QJsonObject differenceObject(const SettingsDiff::Difference& difference)
{
    const SettingNames::Setting& setting = *difference.setting;
    return QJsonObject{{"name", setting.name},
                       {"offset", setting.offset},
                       {"old", difference.before},
                       {"new", difference.after},
                       {"oldText", SettingNames::valueText(setting, difference.before)},
                       {"newText", SettingNames::valueText(setting, difference.after)}};
}

QJsonArray differencesArray(const QVector<SettingsDiff::Difference>& differences)
{
    QJsonArray array;
    for (const SettingsDiff::Difference& difference : differences)
        array.append(differenceObject(difference));
    return array;
}

/// Replaces the file only once all of it is on disk, as the preset writer does.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so a
    // failure before that leaves the existing file whole.
    QSaveFile file(path);
    // A short write counts as a failure too, and flush() brings out errors of buffered data while
    // the write can still be called off.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

/// The settings of a preset record in a configuration image (header and end byte zero), as
/// the editor loads a preset.
QByteArray imageOfRecord(const QByteArray& record)
{
    // The padding keeps the image at its fixed size: replace() with fewer bytes than it takes out
    // would shorten the image and shift whatever follows the settings.
    QByteArray image(Layout::ImageSize, '\0');
    image.replace(Layout::SettingsBegin, Layout::SettingsSize,
                  record.mid(PresetFile::SettingsOffset, Layout::SettingsSize)
                      .leftJustified(Layout::SettingsSize, '\0'));
    return image;
}

/// The first settings byte that no preset holds (a MIDI status byte), or -1.
int firstStatusByte(const QByteArray& image)
{
    // SettingsEnd is exclusive. The cast to uchar matters where char is signed: 0x90 would be -112
    // there and never exceed 0x7F.
    for (int offset = Layout::SettingsBegin; offset < Layout::SettingsEnd; ++offset) {
        if (uchar(image.at(offset)) > 0x7F)
            return offset;
    }
    return -1;
}

// Expects a difference from compare(sent, held), as verifySent makes it: before is what was sent,
// after what the controller holds.
QString sentLine(const SettingsDiff::Difference& difference)
{
    const SettingNames::Setting& setting = *difference.setting;
    return QStringLiteral("  %1: sent %2, controller holds %3")
        .arg(setting.name, SettingNames::valueText(setting, difference.before),
             SettingNames::valueText(setting, difference.after));
}

} // namespace

CliCommands::CliCommands(const CliOptions& options) : m_options(options)
{
    s_quiet = options.quiet;
}

// The session closes its ports before the backend goes.
CliCommands::~CliCommands()
{
    m_session.reset();
}

// The command name must have been checked by now, because a name that matches none of the
// comparisons ends in importJson. The commands that take a file read files.at(0) without looking
// at the count.
int CliCommands::run()
{
    const QString& command = m_options.command;
    if (command == QLatin1String("list"))
        return list();
    if (command == QLatin1String("get"))
        return get();
    if (command == QLatin1String("send"))
        return send();
    if (command == QLatin1String("diff"))
        return diff();
    if (command == QLatin1String("export"))
        return exportJson();
    // Goes over a serial port and makes no MIDI backend. A port given in the options wins over the
    // one in the settings.
    if (command == QLatin1String("serial-update"))
        return SerialUpdateCommand(m_options.files.at(0), m_options.port.isEmpty()
                                                              ? AppSettings().serialPort()
                                                              : m_options.port)
            .run();
    if (command == QLatin1String("firmware-check"))
        return FirmwareCheckCommand(backend(), m_options.timeoutMs, choice()).check();
    if (command == QLatin1String("firmware-update"))
        return firmwareUpdate();
    return importJson();
}

// Made at the first call and kept, so export, import and a diff of two files run without touching
// the MIDI system.
RtMidiBackend& CliCommands::backend()
{
    if (!m_backend) {
        // The ids come first, so that searches through the new backend already go by those in the
        // settings.
        ControllerPortRule::setControllerIds(AppSettings().controllerIds());
        m_backend = std::make_unique<RtMidiBackend>(AppSettings().midiApi());
    }
    return *m_backend;
}

// Makes a new object at each call, while the backend behind it stays the same one.
ControllerChoice CliCommands::choice()
{
    return ControllerChoice(backend(), m_options.controller, m_options.timeoutMs,
                            noControllerText());
}

QString CliCommands::noControllerText()
{
    return QStringLiteral("no controller found: the MIDI system (%1) lists no ports of \"%2\"")
        .arg(backend().apiName(), ControllerSession::controllerName());
}

// A controller that cannot be opened or read does not end the list: its error is reported, the
// others still follow, and the status becomes Failed. With three controllers of which the second
// fails, the first and third are printed and the command still returns Failed.
int CliCommands::list()
{
    const QList<ControllerSession::Ports> controllers =
        ControllerSession::findControllers(backend(), m_options.timeoutMs);
    if (controllers.isEmpty() && !m_options.json)
        return fail(noControllerText());
    // An empty list gets this far only with JSON output, and still counts as a failure.
    int status = controllers.isEmpty() ? Failed : Done;
    QJsonArray listed;
    for (int i = 0; i < controllers.size(); ++i) {
        const ControllerSession::Ports& ports = controllers.at(i);
        // One session per turn of the loop, so its ports are closed again before the next
        // controller is opened.
        ControllerSession session(backend());
        ControllerSession::Identity identity;
        QString error;
        // readIdentity runs only on an open session; error holds the reason of whichever step
        // failed.
        if (!session.open(ports, &error) ||
            !session.readIdentity(m_options.timeoutMs, &identity, &error)) {
            printMessage(QStringLiteral("controller %1: %2").arg(i + 1).arg(error));
            listed.append(QJsonObject{{"number", i + 1},
                                      {"input", ports.inputName},
                                      {"output", ports.outputName},
                                      {"error", error}});
            status = Failed;
            continue;
        }
        // A controller that sent no serial gets null here, so a program can tell it from a real
        // value; the text line says "(none sent)" instead.
        listed.append(QJsonObject{
            {"number", i + 1},
            {"firmware", identity.versionText()},
            {"serial", identity.serial.isEmpty() ? QJsonValue() : QJsonValue(identity.serial)},
            {"input", ports.inputName},
            {"output", ports.outputName}});
        const QString serial =
            identity.serial.isEmpty() ? QStringLiteral("(none sent)") : identity.serial;
        if (!m_options.json)
            printResult(
                QStringLiteral("%1: firmware %2, serial %3, MIDI in \"%4\", MIDI out \"%5\"")
                    .arg(i + 1)
                    .arg(identity.versionText(), serial, ports.inputName, ports.outputName));
    }
    if (m_options.json) {
        // An empty list is still a document; the reason and the status tell there was none.
        if (controllers.isEmpty())
            printMessage(noControllerText());
        printJson(QJsonObject{{"controllers", listed}});
    }
    return status;
}

// Must succeed before m_session is used. After a failure the session is missing or not open, so
// callers have to stop.
bool CliCommands::connectController()
{
    ControllerSession::Ports ports;
    QString error;
    if (!choice().choose(&ports, &error)) {
        printMessage(error);
        return false;
    }
    m_session = std::make_unique<ControllerSession>(backend());
    if (!m_session->open(ports, &error)) {
        printMessage(error);
        return false;
    }
    return true;
}

// Needs the session that connectController opened.
bool CliCommands::readController(QByteArray* image)
{
    QString error;
    if (!m_session->readConfiguration(m_options.timeoutMs, image, &error)) {
        printMessage(error);
        return false;
    }
    return true;
}

bool CliCommands::readInput(const QString& path, PresetInput::Contents* contents)
{
    QString reason;
    bool read = false;
    if (path == StandardStream) {
        QFile input;
        read =
            input.open(stdin, QIODevice::ReadOnly) && PresetInput::read(input, contents, &reason);
        // When standard input cannot be opened, PresetInput never runs and leaves no reason, so
        // the file's own error is taken.
        if (reason.isEmpty() && !read)
            reason = input.errorString();
    } else {
        read = PresetInput::read(path, contents, &reason);
    }
    if (!read)
        printMessage(QStringLiteral("cannot read %1: %2").arg(shownName(path), reason));
    return read;
}

// Accepts a binary preset or a JSON document, going by the contents and not by the file name. For
// a binary preset, image is assigned only after the size and all settings bytes have passed.
bool CliCommands::readPreset(const QString& rawPath, QByteArray* image)
{
    PresetInput::Contents contents;
    if (!readInput(rawPath, &contents))
        return false;
    const QString path = shownName(rawPath);
    if (contents.isJson)
        return readDocument(path, contents.bytes, image);
    // Anything else must be a whole preset: a shorter file, or a longer one (a document of
    // another program, a firmware file), would be sent as settings that nobody set.
    if (contents.size != PresetFile::RecordSize) {
        // A negative size stands for input longer than one record, whose exact length is not known
        // here.
        const QString held = contents.size < 0
                                 ? QStringLiteral("more than %1 bytes").arg(PresetFile::RecordSize)
                                 : QStringLiteral("%1 bytes").arg(contents.size);
        printMessage(QStringLiteral("%1 is no preset: it holds %2, a preset exactly %3 (or a "
                                    "JSON document, as export writes it)")
                         .arg(path, held)
                         .arg(PresetFile::RecordSize));
        return false;
    }
    const QByteArray settings = imageOfRecord(contents.bytes);
    // System exclusive messages carry only 7-bit data bytes, so a larger value has no place among
    // the settings. A byte 0x90 is reported as "90" with the name of the setting at its offset.
    const int offset = firstStatusByte(settings);
    if (offset >= 0) {
        printMessage(QStringLiteral("%1 is damaged: %2 holds the byte %3, which no preset holds")
                         .arg(path, SettingNames::at(offset)->name)
                         .arg(uchar(settings.at(offset)), 2, 16, QLatin1Char('0')));
        return false;
    }
    *image = settings;
    return true;
}

// Prints every error the JSON reader collected, one to a line, so that a document can be corrected
// in one go.
bool CliCommands::readDocument(const QString& path, const QByteArray& json, QByteArray* image)
{
    QStringList errors;
    if (PresetJson::fromJson(json, image, &errors))
        return true;
    printMessage(QStringLiteral("%1 is refused, nothing was written:").arg(path));
    for (const QString& error : qAsConst(errors))
        std::fputs(qPrintable(QStringLiteral("  ") + error + QLatin1Char('\n')), stderr);
    return false;
}

// Both ways write the preset record, not the bare image; standard output gets it directly, without
// the replacement step used for files.
bool CliCommands::writePreset(const QString& path, const QByteArray& image)
{
    QString reason;
    if (path == StandardStream) {
        if (writeStandardOutput(PresetFile::buildRecord(image)))
            return true;
        printMessage(QStringLiteral("cannot write the preset to standard output"));
        return false;
    }
    if (PresetFile::write(path, image, &reason))
        return true;
    printMessage(QStringLiteral("cannot write %1: %2").arg(path, reason));
    return false;
}

// The file is written last, so a controller that is absent or does not answer leaves an existing
// file untouched.
int CliCommands::get()
{
    const QString& path = m_options.files.at(0);
    QByteArray image;
    if (!connectController() || !readController(&image) || !writePreset(path, image))
        return Failed;
    if (path != StandardStream)
        printSuccess(QStringLiteral("saved the controller's configuration in %1").arg(path));
    return Done;
}

// The preset is read and checked before any port is opened, so a damaged file never reaches the
// controller. Success depends on reading the settings back, not on the write alone.
int CliCommands::send()
{
    const QString& path = m_options.files.at(0);
    QByteArray image;
    if (!readPreset(path, &image) || !connectController())
        return Failed;
    QString error;
    if (!m_session->writeConfiguration(image, &error))
        return fail(error);
    if (!verifySent(image))
        return Failed;
    // verifySent prints the JSON document when settings differ and this prints it when they agree,
    // so the two never both appear.
    if (m_options.json)
        printJson(QJsonObject{{"verified", true}, {"differences", QJsonArray()}});
    else if (!m_options.quiet)
        printResult(
            QStringLiteral("the controller holds every setting of %1").arg(shownName(path)));
    return Done;
}

// True as soon as one read matches what was sent. If the first read differs in three settings and
// the second in none, the result is true; if both differ, the second read's differences are the
// ones reported.
bool CliCommands::verifySent(const QByteArray& sent)
{
    QVector<SettingsDiff::Difference> differences;
    // A second read, should the first answer have been one to a request that another program
    // wrote before this write and that crossed this program's own.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray held;
        if (!readController(&held))
            return false;
        differences = SettingsDiff::compare(sent, held);
        if (differences.isEmpty())
            return true;
    }
    // In JSON mode the document goes to standard output, and the same differences still follow as
    // text on standard error.
    if (m_options.json)
        printJson(QJsonObject{{"verified", false}, {"differences", differencesArray(differences)}});
    printMessage(differences.size() == 1
                     ? QStringLiteral("the controller holds 1 setting other than it was sent:")
                     : QStringLiteral("the controller holds %1 settings other than they were "
                                      "sent:")
                           .arg(differences.size()));
    for (const SettingsDiff::Difference& difference : qAsConst(differences))
        std::fputs(qPrintable(sentLine(difference) + QLatin1Char('\n')), stderr);
    return false;
}

int CliCommands::diff()
{
    // As diff and cmp: 1 says the two differ, so anything that keeps it from comparing is 2.
    QByteArray before;
    QByteArray after;
    if (!readPreset(m_options.files.at(0), &before))
        return Trouble;
    // With one file the controller is the second side, so "old" is the file and "new" the
    // controller; with two, the second file is "new".
    const bool withController = m_options.files.size() < 2;
    // Both branches are true when the second side could not be read. The first file has been
    // checked by then, so a bad one fails without a connection.
    if (withController ? !(connectController() && readController(&after))
                       : !readPreset(m_options.files.at(1), &after))
        return Trouble;
    const QVector<SettingsDiff::Difference> differences = SettingsDiff::compare(before, after);
    // Equal sides give an empty array in JSON and no output at all as text; the status tells them
    // apart from a failure.
    if (m_options.json)
        printJson(QJsonObject{{"differences", differencesArray(differences)}});
    else
        for (const SettingsDiff::Difference& difference : differences)
            printResult(difference.line());
    return differences.isEmpty() ? Done : Different;
}

int CliCommands::exportJson()
{
    const QString& path = m_options.files.at(0);
    QByteArray image;
    if (!readPreset(path, &image))
        return Failed;
    QString error;
    const QByteArray json = PresetJson::toJson(image, &error);
    // An empty result is how toJson reports failure; a document is never empty, even with no
    // settings in it.
    if (json.isEmpty())
        return fail(QStringLiteral("%1 cannot be exported: %2").arg(shownName(path), error));
    // Without an output path the document itself goes to standard output, and no success line is
    // added.
    if (m_options.output.isEmpty() || m_options.output == StandardStream)
        return writeStandardOutput(json)
                   ? Done
                   : fail(QStringLiteral("cannot write the document to standard output"));
    if (!writeAtomically(m_options.output, json, &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(m_options.output, error));
    printSuccess(QStringLiteral("wrote %1").arg(m_options.output));
    return Done;
}

// Installs the file given or, with the online option, one that is downloaded first.
int CliCommands::firmwareUpdate()
{
    if (!m_options.online)
        return FirmwareUpdateCommand(backend(), m_options.timeoutMs, choice())
            .run(m_options.files.at(0));
    const QString path =
        FirmwareCheckCommand(backend(), m_options.timeoutMs, choice()).downloadNewer();
    // Without a downloaded file the command ends here as Failed, before an update is begun.
    if (path.isEmpty())
        return Failed;
    // The controller is chosen again for the update, with a new choice built from the same
    // options.
    return FirmwareUpdateCommand(backend(), m_options.timeoutMs, choice()).run(path);
}

// Takes only JSON: the bytes go to the JSON reader whatever isJson says, so a binary preset is not
// copied through as readPreset would allow. The output is written only after the whole document
// has been accepted.
int CliCommands::importJson()
{
    const QString& path = m_options.files.at(0);
    PresetInput::Contents contents;
    if (!readInput(path, &contents))
        return Failed;
    QByteArray image;
    if (!readDocument(shownName(path), contents.bytes, &image) ||
        !writePreset(m_options.output, image))
        return Failed;
    if (m_options.output != StandardStream)
        printSuccess(QStringLiteral("wrote %1").arg(m_options.output));
    return Done;
}
