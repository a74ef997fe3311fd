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
    /// record is on disk: a write that fails leaves any previous file as it was. Where no
    /// temporary file can be put beside it (a folder that forbids new entries), the file is
    /// written in place instead, with the same checks; a failure half way then leaves it
    /// incomplete. On failure returns false and sets @p errorText to the system's reason.
    static bool write(const QString& path, const QByteArray& image, QString* errorText);

    /// Reads the first 1010 bytes of @p path into @p record; a shorter file leaves the rest
    /// zero, bytes after the 1010th are not read. @p fileBytes, when given, is set to the
    /// number of bytes that came from the file (0 to 1010). Returns false with @p errorText
    /// set (and @p record untouched) when the file cannot be opened or read.
    static bool read(const QString& path, QByteArray* record, QString* errorText,
                     int* fileBytes = nullptr);

    /// Why a record read from a file of @p fileBytes bytes must not replace the
    /// configuration, or an empty text when it may. A file shorter than the tag holds no
    /// preset. A settings byte above 0x7F is a MIDI status byte, which would end the
    /// configuration write inside its data: the controller would drop the write. The tag
    /// itself is not examined, and a file that ends after the tag is sound (the missing
    /// settings are 0).
    static QString damage(const QByteArray& record, int fileBytes);
};
