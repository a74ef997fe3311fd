#pragma once

#include "model/DataManagement.h"
#include "model/PresetJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest>

/// JSON documents that an import must refuse, each a sound document with one fault, and the
/// texts its refusal must hold (the setting's name and what the setting allows). Shared by the
/// test of the JSON form and the test of quintrel-cli's import.
namespace BadPresetDocuments {

/// The document of the editor's default configuration.
inline QJsonObject defaultDocument()
{
    DataManagement data;
    data.initDefaultData();
    QString error;
    return QJsonDocument::fromJson(PresetJson::toJson(data.imageData(), &error)).object();
}

/// `document` with the value at `path` replaced (or removed, with an undefined value).
inline QJsonObject changed(QJsonObject document, const QStringList& path, const QJsonValue& value)
{
    if (path.size() == 1) {
        if (value.isUndefined())
            document.remove(path.first());
        else
            document.insert(path.first(), value);
        return document;
    }
    const QJsonObject inner = document.value(path.first()).toObject();
    document.insert(path.first(), changed(inner, path.mid(1), value));
    return document;
}

inline QByteArray text(const QJsonObject& document)
{
    return QJsonDocument(document).toJson();
}

/// Adds the columns "document" and "expected" and one row per fault.
inline void addRows()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("expected");

    const QJsonObject sound = defaultDocument();
    auto row = [&sound](const char* name, const QStringList& path, const QJsonValue& value,
                        const QStringList& expected) {
        QTest::newRow(name) << text(changed(sound, path, value)) << expected;
    };
    row("channel out of range", {"bank A", "pad 1", "channel"}, 17,
        {"bank A / pad 1 / channel: 17 is out of range", "from 1 to 16"});
    row("tempo out of range", {"sequencer", "tempo"}, 241,
        {"sequencer / tempo: 241 is out of range", "from 20 to 240"});
    row("note as text", {"bank B", "pad 5", "note"}, "60",
        {"bank B / pad 5 / note: \"60\" is not a whole number", "from 0 to 127"});
    row("fraction", {"bank A", "knob 3", "number"}, 1.5,
        {"bank A / knob 3 / number: 1.5 is not a whole number", "from 0 to 127"});
    row("unknown label", {"bank A", "pad 1", "type"}, "drum",
        {"bank A / pad 1 / type: \"drum\"", "one of \"note\", \"cc\", \"pc\""});
    row("switch as number", {"sequencer", "rec marquee"}, 1,
        {"sequencer / rec marquee: 1 is not true or false", "true or false"});
    row("colour by name", {"bank C", "pad 2", "colour"}, "red",
        {"bank C / pad 2 / colour: \"red\" is not a colour", "\"#rrggbb\""});
    row("colour with a line break", {"bank C", "pad 2", "colour"}, "#b40000\n",
        {"bank C / pad 2 / colour:", "is not a colour"});
    row("unknown pad", {"bank A", "pad 17"}, QJsonObject(), {"bank A / pad 17: unknown key"});
    row("unknown field", {"transport", "stop", "velocity"}, 3,
        {"transport / stop / velocity: unknown key"});
    row("unknown top key", {"comment"}, "mine", {"comment: unknown key"});
    row("bank not an object", {"bank C"}, QJsonArray{1, 2}, {"bank C: [1,2] is not an object"});
    row("setting missing", {"bank D", "fader 4", "button R", "mode"}, QJsonValue::Undefined,
        {"bank D / fader 4 / button R / mode: missing", "one of \"momentary\", \"toggle\""});
    row("pad missing", {"bank B", "pad 3"}, QJsonValue::Undefined, {"bank B / pad 3: missing"});
    row("no format version", {"formatVersion"}, QJsonValue::Undefined,
        {"formatVersion: missing", "allowed: 1"});
    row("later format version", {"formatVersion"}, 2, {"formatVersion: 2", "allowed: 1"});
    QTest::newRow("not an object")
        << QByteArray("[1, 2, 3]\n") << QStringList{"the document is not an object"};
    QTest::newRow("not JSON") << QByteArray("{\"formatVersion\": 1,\n") << QStringList{"not JSON"};
}

} // namespace BadPresetDocuments
