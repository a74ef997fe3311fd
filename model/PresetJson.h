#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The JSON form of a preset: a format version and every named setting (SettingNames), nested
/// by the parts of its name ({"bank B": {"pad 5": {"note": 60, "note name": "C4"}}}), in the
/// image's order. Notes are numbers with their name beside them (read back, the name is not
/// looked at), colours "#rrggbb", switches true or false, choices their labels. Reading a
/// document back gives the same bytes, so a preset survives an export and an import unchanged.
class PresetJson
{
public:
    static constexpr int FormatVersion = 1;
    /// The key of the format version, the first key of every document.
    static QString formatVersionKey();

    /// The document of the settings of a 1008-byte image. Empty, with `error` naming the
    /// setting, when the image holds what no preset holds (a byte of 0x80 or more, a tempo
    /// nibble above 15), which no document could give back.
    static QByteArray toJson(const QByteArray& image, QString* error);

    /// Reads a document into a 1008-byte image (header and end byte zero). Every setting must
    /// be there with a value in its range; anything else in the document is refused. False,
    /// with one line per fault (each naming the setting and what it allows) and `image`
    /// untouched, when the document is refused.
    static bool fromJson(const QByteArray& json, QByteArray* image, QStringList* errors);
};
