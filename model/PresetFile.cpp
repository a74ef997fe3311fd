#include "model/PresetFile.h"

#include "model/ConfigImageLayout.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {

constexpr char Tag[] = "V1.0.0";
constexpr int TagSize = 6;
constexpr int NumberOffset = 8;
constexpr quint16 TagNumber = 999;

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

bool writeRecord(QFileDevice& file, const QByteArray& record, QString* errorText)
{
    // Flushed here, not left to close(): an error that only shows up when the buffer goes
    // out would otherwise pass unseen.
    if (file.write(record) != record.size() || !file.flush()) {
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}

/// For a folder where the preset may be written but no new entry made (a read-only folder
/// holding a writable file, a share that forbids new files): no temporary file can go
/// beside it, so the old contents are replaced where they are.
bool writeInPlace(const QString& path, const QByteArray& record, const QString& whyNotBeside,
                  QString* errorText)
{
    qInfo().noquote() << "no temporary file beside" << path << "(" + whyNotBeside + "),"
                      << "writing the preset in place";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(errorText, file.errorString());
        return false;
    }
    if (!writeRecord(file, record, errorText))
        return false;
    file.close();
    if (file.error() != QFileDevice::NoError) {
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}

} // namespace

QByteArray PresetFile::buildRecord(const QByteArray& image)
{
    QByteArray record(RecordSize, '\0');
    std::copy(Tag, Tag + TagSize, record.data());
    record[NumberOffset] = char(TagNumber & 0xFF);
    record[NumberOffset + 1] = char(TagNumber >> 8);
    const int available = std::max(0, image.size() - ConfigImageLayout::SettingsBegin);
    const int count = std::min(available, ConfigImageLayout::SettingsSize);
    const char* settings = image.constData() + ConfigImageLayout::SettingsBegin;
    std::copy(settings, settings + count, record.data() + SettingsOffset);
    return record;
}

bool PresetFile::write(const QString& path, const QByteArray& image, QString* errorText)
{
    const QByteArray record = buildRecord(image);
    // QSaveFile writes beside the target and renames over it on commit, so a failure half
    // way (full disk, size limit) never truncates the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // OpenError is the temporary file that could not be made; the other refusals (no
        // name, a folder or a read-only file as the target) hold for a plain open as well.
        if (file.error() == QFileDevice::OpenError)
            return writeInPlace(path, record, file.errorString(), errorText);
        setError(errorText, file.errorString());
        return false;
    }
    // Written and flushed before committing: commit() does not see an error that only
    // shows up when its own close flushes the buffer, and would rename a truncated file over
    // the old one.
    if (!writeRecord(file, record, errorText)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        // All was written and flushed, so what failed is putting the temporary file in the
        // target's place: on Linux it starts without a name and gets one (beside the target,
        // 7 characters longer) only here. The target is still as it was.
        if (file.error() != QFileDevice::WriteError)
            return writeInPlace(path, record, file.errorString(), errorText);
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}

bool PresetFile::read(const QString& path, QByteArray* record, QString* errorText, int* fileBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(errorText, file.errorString());
        return false;
    }
    QByteArray buffer(RecordSize, '\0');
    qint64 filled = 0;
    // A pipe or a slow device may hand out fewer bytes per call than it holds.
    while (filled < RecordSize) {
        const qint64 got = file.read(buffer.data() + filled, RecordSize - filled);
        if (got < 0) {
            setError(errorText, file.errorString());
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (record)
        *record = buffer;
    if (fileBytes)
        *fileBytes = int(filled);
    return true;
}

QString PresetFile::damage(const QByteArray& record, int fileBytes)
{
    if (fileBytes <= 0)
        return QCoreApplication::translate("PresetFile", "The file is empty.");
    if (fileBytes < SettingsOffset)
        return QCoreApplication::translate(
                   "PresetFile", "The file ends after %1 of the %2 bytes of a preset's tag.")
            .arg(fileBytes)
            .arg(SettingsOffset);
    for (int offset = SettingsOffset; offset < record.size(); ++offset) {
        const auto byte = quint8(record.at(offset));
        if (byte > 0x7F)
            return QCoreApplication::translate(
                       "PresetFile", "Byte %1 of the file is 0x%2; a setting is never above 0x7F.")
                .arg(offset)
                .arg(QString::number(byte, 16).toUpper());
    }
    return QString();
}
