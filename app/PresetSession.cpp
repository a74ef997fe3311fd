#include "app/PresetSession.h"

#include "model/DataManagement.h"
#include "model/PresetFile.h"

#include <QDebug>

PresetSession::PresetSession(std::unique_ptr<PresetDialogs> dialogs) : m_dialogs(std::move(dialogs))
{
}

void PresetSession::save(const DataManagement& data)
{
    if (m_filePath.isEmpty())
        m_filePath = m_dialogs->askSaveFileName();
    qDebug() << "m_filePath" << m_filePath;
    writePreset(data);
}

void PresetSession::saveAs(const DataManagement& data)
{
    m_filePath = m_dialogs->askSaveFileName();
    qDebug() << "m_filePath" << m_filePath;
    writePreset(data);
}

void PresetSession::writePreset(const DataManagement& data)
{
    // An empty path is a cancelled dialog: the user chose not to save, nothing to report.
    if (m_filePath.isEmpty()) {
        qDebug() << "save cancelled, nothing written";
        return;
    }
    QString reason;
    if (!PresetFile::write(m_filePath, data.imageData(), &reason)) {
        qWarning() << "无法打开文件:" << reason;
        m_dialogs->showSaveError(m_filePath, reason);
    }
}

void PresetSession::openFile(DataManagement& data)
{
    const QString filePath = m_dialogs->askOpenFileName();
    qDebug() << "filePath" << filePath;
    if (filePath.isEmpty())
        return;
    QByteArray record;
    QString reason;
    if (!PresetFile::read(filePath, &record, &reason)) {
        qWarning() << "无法打开文件:" << reason;
        return;
    }
    data.loadPresetData(record);
}
