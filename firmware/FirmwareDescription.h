#pragma once

#include <QByteArray>
#include <QString>

/// What the firmware server says about its newest firmware ("describe.json"): a JSON object
/// with the string keys "name" (the file beside the description), "ver" ("1.0.4"), "info"
/// (release notes) and, optionally, "sha256" (the file's SHA-256 in hexadecimal) and "size"
/// (the file's length in bytes, a number).
class FirmwareDescription
{
public:
    /// Descriptions above this size are refused unread: the real one is a few hundred bytes.
    static constexpr int MaxSize = 64 * 1024;

    /// Reads `json` over the values kept from the last description: "name", "info" and
    /// "sha256" are cleared first, "ver" keeps its earlier value unless the key is present.
    /// A key whose value is not a string reads as empty text. False (nothing changed but the
    /// cleared values) when the document is not a JSON object.
    bool read(const QByteArray& json);

    /// True when `offered` is newer than `current`: both are split at "." (empty parts
    /// dropped) and compared pairwise up to the shorter count; the first pair that differs
    /// decides. Parts of digits compare as numbers ("10" after "9"); a part that is not a
    /// number comes after every number and compares with another such part as text. Equal
    /// pairs, or no parts at all, are not newer.
    static bool isNewerVersion(const QString& current, const QString& offered);

    /// True for a plain file name: not empty, not "." or "..", no folder separator.
    static bool isBareFileName(const QString& name);

    /// True when the description names no hash, or `sha256` (raw bytes) is the one named.
    bool matchesHash(const QByteArray& sha256) const;
    /// True when the description names no size, or `bytes` is the size named.
    bool matchesSize(qint64 bytes) const;

    QString name;
    QString ver;
    QString info;
    /// Whether the description carries "sha256"; `sha256Hex` is then its text.
    bool hasSha256 = false;
    QString sha256Hex;
    /// Whether the description carries "size"; `size` is then its value, -1 when that is not
    /// a whole number of bytes (which no file matches).
    bool hasSize = false;
    qint64 size = -1;
};
