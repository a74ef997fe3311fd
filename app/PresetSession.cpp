/*
 * Moves a configuration between the data model and preset files, with the dialogs supplying file
 * names and showing refusals. Both save commands settle m_filePath first and then share
 * writePreset(), which reads the path from that member. Opening goes through openPath(), which
 * hands JSON to openDocument() and treats other content as a binary record. Either way the model
 * is changed by one loadPresetData() call, made after the checks have passed, and m_filePath is
 * not touched.
 */
#include "app/PresetSession.h"

#include "app/RecentPresets.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "model/PresetInput.h"
#include "model/PresetJson.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

PresetSession::PresetSession(std::unique_ptr<PresetDialogs> dialogs) : m_dialogs(std::move(dialogs))
{
}

bool PresetSession::save(const DataManagement& data)
{
    if (m_filePath.isEmpty())
        m_filePath = m_dialogs->askSaveFileName();
    qDebug() << "m_filePath" << m_filePath;
    return writePreset(data);
}

bool PresetSession::saveAs(const DataManagement& data)
{
    m_filePath = m_dialogs->askSaveFileName();
    qDebug() << "m_filePath" << m_filePath;
    return writePreset(data);
}

// Expects the caller to have set m_filePath. True means that the write succeeded, and MainWindow
// marks the history as saved on that result.
bool PresetSession::writePreset(const DataManagement& data)
{
    // An empty path is a cancelled dialog: the user chose not to save, nothing to report.
    if (m_filePath.isEmpty()) {
        qDebug() << "save cancelled, nothing written";
        return false;
    }
    QString reason;
    if (!PresetFile::write(m_filePath, data.imageData(), &reason)) {
        qWarning() << "无法打开文件:" << reason;
        m_dialogs->showSaveError(m_filePath, reason);
        return false;
    }
    // Reached only after a successful write, so a cancelled or failed save adds no recent entry.
    RecentPresets::add(m_filePath);
    return true;
}

bool PresetSession::openFile(DataManagement& data)
{
    const QString filePath = m_dialogs->askOpenFileName();
    qDebug() << "filePath" << filePath;
    if (filePath.isEmpty())
        return false;
    return openPath(data, filePath);
}

bool PresetSession::openPath(DataManagement& data, const QString& filePath)
{
    PresetInput::Contents contents;
    QString reason;
    if (!PresetInput::read(filePath, &contents, &reason)) {
        qWarning() << "无法打开文件:" << reason;
        return false;
    }
    // Branches before the padding below, which would append zero bytes to a short JSON text.
    if (contents.isJson)
        return openDocument(data, filePath, contents.bytes);
    // Fills a short file with zero bytes up to the record size; leftJustified() does not cut a
    // longer one.
    const QByteArray record = contents.bytes.leftJustified(PresetFile::RecordSize, '\0');
    // The size before padding, so that the damage check and the warning below can tell bytes from
    // the file from filled ones.
    const int fileBytes = contents.bytes.size();
    // Loaded as it stands, such a file would replace every setting with nothing, or go to
    // the controller as a write it drops while the editor reports success.
    const QString damage = PresetFile::damage(record, fileBytes);
    if (!damage.isEmpty()) {
        qWarning().noquote() << "preset not loaded:" << filePath << "-" << damage;
        m_dialogs->showOpenError(filePath, damage);
        return false;
    }
    // A short record that passed the damage check still loads: one lacking 4 bytes gets 4 zeros
    // and a warning saying "4 bytes short".
    if (fileBytes < PresetFile::RecordSize)
        qWarning().noquote() << "preset" << filePath << "is" << PresetFile::RecordSize - fileBytes
                             << "bytes short; the settings they would hold load as 0";
    data.loadPresetData(record);
    RecentPresets::add(filePath);
    return true;
}

// Read as quintrel-cli's import reads it: a document with any fault is refused whole.
bool PresetSession::openDocument(DataManagement& data, const QString& filePath,
                                 const QByteArray& json)
{
    QByteArray image;
    QStringList faults;
    if (!PresetJson::fromJson(json, &image, &faults)) {
        qWarning().noquote() << "preset not loaded:" << filePath << "-" << faults.join("; ");
        m_dialogs->showOpenError(filePath, documentRefusal(faults));
        return false;
    }
    // The decoded image is wrapped into a record first, because loadPresetData() is given a record
    // on the binary path too.
    data.loadPresetData(PresetFile::buildRecord(image));
    RecentPresets::add(filePath);
    return true;
}

// Builds the notice from an introduction and one line per fault, up to the limit.
QString PresetSession::documentRefusal(const QStringList& faults)
{
    // A document with a wrong value in every setting would fill the screen.
    constexpr int MaxShownFaults = 10;
    QString text = QCoreApplication::translate(
        "PresetFile", "The file is a JSON document, but not a whole preset in the form the "
                      "editor writes:");
    for (const QString& fault : faults.mid(0, MaxShownFaults))
        text += QLatin1Char('\n') + fault;
    // With 13 faults, ten are listed and the last line reads "and 3 more"; with exactly ten there
    // is no such line.
    if (faults.size() > MaxShownFaults)
        text += QLatin1Char('\n') + QCoreApplication::translate("PresetFile", "and %1 more")
                                        .arg(faults.size() - MaxShownFaults);
    return text;
}
