#include "app/PresetSession.h"

#include "model/DataManagement.h"
#include "model/PresetFile.h"

#include <QDebug>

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
    return true;
}

bool PresetSession::openFile(DataManagement& data)
{
    const QString filePath = m_dialogs->askOpenFileName();
    qDebug() << "filePath" << filePath;
    if (filePath.isEmpty())
        return false;
    QByteArray record;
    QString reason;
    int fileBytes = 0;
    if (!PresetFile::read(filePath, &record, &reason, &fileBytes)) {
        qWarning() << "无法打开文件:" << reason;
        return false;
    }
    // Loaded as it stands, such a file would replace every setting with nothing, or go to
    // the controller as a write it drops while the editor reports success.
    const QString damage = PresetFile::damage(record, fileBytes);
    if (!damage.isEmpty()) {
        qWarning().noquote() << "preset not loaded:" << filePath << "-" << damage;
        m_dialogs->showOpenError(filePath, damage);
        return false;
    }
    if (fileBytes < PresetFile::RecordSize)
        qWarning().noquote() << "preset" << filePath << "is" << PresetFile::RecordSize - fileBytes
                             << "bytes short; the settings they would hold load as 0";
    data.loadPresetData(record);
    return true;
}
