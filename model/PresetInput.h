#pragma once

#include <QByteArray>
#include <QString>

class QFile;

/// A preset the user names, read in either of the forms the programs write: the raw record
/// of a preset file (PresetFile) or the JSON document of its settings (PresetJson). A file
/// whose first character other than JSON's blanks is "{" is a document; any other file is
/// a record. A record the programs write never starts so: its tag begins with "V".
class PresetInput
{
public:
    /// Far more than any document of a preset holds (export writes about 32 KiB, indented
    /// by another program a few times that); a larger file is not read into memory.
    static constexpr int MaxDocumentSize = 16 * 1024 * 1024;

    /// What was read of one file.
    struct Contents
    {
        bool isJson = false;
        /// A document: all of it. A record: its first bytes, at most PresetFile::RecordSize.
        QByteArray bytes;
        /// The file's size in bytes: for a record whose file goes on past what was read, from
        /// the file system, or -1 where it cannot tell (a pipe).
        qint64 size = 0;
    };

    /// Reads @p path. False, with @p errorText set, when it cannot be opened or read, or
    /// when a document is larger than MaxDocumentSize.
    static bool read(const QString& path, Contents* contents, QString* errorText);
    /// Reads an open file as read() reads a named one: standard input, for programs that
    /// take "-" for it.
    static bool read(QFile& file, Contents* contents, QString* errorText);

    /// Whether @p bytes begin, after JSON's blanks (space, tab, line feed, carriage return),
    /// with "{".
    static bool isJsonDocument(const QByteArray& bytes);
};
