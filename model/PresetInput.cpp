#include "model/PresetInput.h"

#include "model/PresetFile.h"

#include <QCoreApplication>
#include <QFile>

namespace {

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

/// Reads until @p buffer holds @p wanted bytes or the file ends; a pipe or a slow device may
/// hand out fewer bytes per call than it holds.
bool readUpTo(QFile& file, QByteArray* buffer, qint64 wanted, QString* errorText)
{
    while (buffer->size() < wanted) {
        const QByteArray got = file.read(wanted - buffer->size());
        if (got.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                setError(errorText, file.errorString());
                return false;
            }
            break;
        }
        buffer->append(got);
    }
    return true;
}

} // namespace

bool PresetInput::isJsonDocument(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{';
    }
    return false;
}

bool PresetInput::read(const QString& path, Contents* contents, QString* errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(errorText, file.errorString());
        return false;
    }
    return read(file, contents, errorText);
}

bool PresetInput::read(QFile& file, Contents* contents, QString* errorText)
{
    QByteArray bytes;
    if (!readUpTo(file, &bytes, PresetFile::RecordSize, errorText))
        return false;
    const bool isJson = isJsonDocument(bytes);
    qint64 size = bytes.size();
    if (isJson) {
        // One byte beyond the limit tells a document that is too large from one that fits.
        if (!readUpTo(file, &bytes, qint64(MaxDocumentSize) + 1, errorText))
            return false;
        if (bytes.size() > MaxDocumentSize) {
            setError(errorText,
                     QCoreApplication::translate(
                         "PresetFile", "The file is larger than %1 MiB, more than any preset.")
                         .arg(MaxDocumentSize / (1024 * 1024)));
            return false;
        }
        size = bytes.size();
    } else if (bytes.size() == PresetFile::RecordSize) {
        QByteArray beyond;
        if (!readUpTo(file, &beyond, 1, errorText))
            return false;
        if (!beyond.isEmpty())
            size = file.isSequential() ? -1 : file.size();
    }
    contents->isJson = isJson;
    contents->bytes = bytes;
    contents->size = size;
    return true;
}
