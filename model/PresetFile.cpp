#include "model/PresetFile.h"

#include "model/ConfigImageLayout.h"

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
    // QSaveFile writes beside the target and renames over it on commit, so a failure half
    // way (full disk, size limit) never truncates the file that was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(errorText, file.errorString());
        return false;
    }
    const QByteArray record = buildRecord(image);
    // Flush before committing: commit() does not see an error that only shows up when its
    // own close flushes the buffer, and would rename a truncated file over the old one.
    if (file.write(record) != record.size() || !file.flush()) {
        setError(errorText, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(errorText, file.errorString());
        return false;
    }
    return true;
}

bool PresetFile::read(const QString& path, QByteArray* record, QString* errorText)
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
    return true;
}
