#pragma once

#include <QByteArray>
#include <QString>

/// Preset files ("*.stm"): one raw 1010-byte record holding the configuration image's
/// settings (image bytes 7 to 1006 at record bytes 10 to 1009) after the 10-byte tag
/// "V1.0.0", 00 00 and the number 999 as a little-endian 16-bit value.
class PresetFile
{
public:
    static constexpr int RecordSize = 1010;
    static constexpr int SettingsOffset = 10;

    /// Builds the record from a 1008-byte configuration image.
    static QByteArray buildRecord(const QByteArray& image);

    /// Writes the record of @p image to @p path. The file is replaced only once the whole
    /// record is on disk: a write that fails leaves any previous file as it was. On failure
    /// returns false and sets @p errorText to the system's reason.
    static bool write(const QString& path, const QByteArray& image, QString* errorText);

    /// Reads the first 1010 bytes of @p path into @p record; a shorter file leaves the rest
    /// zero, bytes after the 1010th are not read. Returns false with @p errorText set (and
    /// @p record untouched) when the file cannot be opened or read.
    static bool read(const QString& path, QByteArray* record, QString* errorText);
};
