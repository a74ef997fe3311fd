// The JSON preset import: any document either is refused with reasons and the image left as
// it was, or gives an image that goes to the controller as a sound write and exports to a
// document that imports to the same bytes.
//
// An input is either the document itself, or (first byte 01) a scope and edits to the
// document of the default preset: short inputs that reach what a whole document reaches
// (every setting there, values of every kind, keys renamed or gone, text broken in the
// middle), where mutating 15 KB of text mostly breaks the syntax.

#include "FuzzSupport.h"
#include "midi/SysExMessages.h"
#include "model/DataManagement.h"
#include "model/PresetJson.h"
#include "model/SettingNames.h"

#include <QVector>
#include <algorithm>

namespace {

constexpr char EditsMarker = 0x01;

/// Where one key of the default document stands: its key, its value (a whole object for a
/// group) and what to cut to take the key out and leave the rest sound.
struct Key
{
    int keyStart = 0;
    int keyEnd = 0;
    int valueStart = 0;
    int valueEnd = 0;
    int cutStart = 0;
    int cutEnd = 0;
    /// A key of the document's top ("velocity", "bank A").
    bool top = false;
};

struct BaseDocument
{
    QByteArray text;
    QVector<Key> keys;
};

/// Finds every key of a document as PresetJson writes it: one key to a line, a group's
/// object closing on a line of its own.
QVector<Key> keysOf(const QByteArray& text)
{
    QVector<Key> keys;
    // For each open object: its group's key (-1 for the top), then the keys inside it.
    QVector<QVector<int>> open;
    for (int lineStart = 0; lineStart < text.size();) {
        const int newline = text.indexOf('\n', lineStart);
        const int lineEnd = newline < 0 ? text.size() : newline + 1;
        const int contentEnd = newline < 0 ? text.size() : newline;
        int first = lineStart;
        while (first < contentEnd && text.at(first) == ' ')
            ++first;
        const int end =
            contentEnd > first && text.at(contentEnd - 1) == ',' ? contentEnd - 1 : contentEnd;
        const char opening = first < end ? text.at(first) : ' ';
        if (opening == '"' && !open.isEmpty()) {
            Key key;
            key.keyStart = first;
            key.keyEnd = text.indexOf("\": ", first) + 1;
            key.valueStart = key.keyEnd + 2;
            key.valueEnd = end;
            key.cutStart = lineStart;
            key.cutEnd = lineEnd;
            key.top = open.size() == 1;
            open.last() << keys.size();
            keys << key;
            if (text.at(end - 1) == '{')
                open << QVector<int>{keys.size() - 1};
        } else if (opening == '}' && !open.isEmpty()) {
            const QVector<int> inside = open.takeLast();
            if (inside.first() >= 0) {
                keys[inside.first()].valueEnd = first + 1;
                keys[inside.first()].cutEnd = lineEnd;
            }
            // The last key of an object goes with the comma before it, or the object would
            // end in one.
            if (inside.size() > 2) {
                Key& last = keys[inside.last()];
                last.cutStart = keys.at(inside.at(inside.size() - 2)).valueEnd;
                last.cutEnd = last.valueEnd;
            }
        } else if (opening == '{') {
            open << QVector<int>{-1};
        }
        lineStart = lineEnd;
    }
    return keys;
}

const BaseDocument& baseDocument()
{
    static const BaseDocument base = [] {
        DataManagement data;
        data.initDefaultData();
        QString error;
        BaseDocument built;
        built.text = PresetJson::toJson(data.imageData(), &error);
        built.keys = keysOf(built.text);
        Fuzz::check(!built.keys.isEmpty(), "the default preset exports");
        return built;
    }();
    return base;
}

/// Values of every kind a key may be given: the labels of the table, colours good and bad,
/// numbers at and past the edges, other JSON.
const QVector<QByteArray>& values()
{
    static const QVector<QByteArray> list = [] {
        QVector<QByteArray> built = {"true",
                                     "false",
                                     "null",
                                     "[]",
                                     "{}",
                                     "[1]",
                                     "{\"a\": 1}",
                                     "\"\"",
                                     "1.5",
                                     "-0",
                                     "1e400",
                                     "-1",
                                     "0",
                                     "1",
                                     "15",
                                     "16",
                                     "17",
                                     "19",
                                     "20",
                                     "127",
                                     "128",
                                     "240",
                                     "241",
                                     "255",
                                     "256",
                                     "1000001",
                                     "-1000001",
                                     "2147483648",
                                     "1e6",
                                     "\"#b40000\"",
                                     "\"#FE7901\"",
                                     "\"#fe790\"",
                                     "\"#fe79011\"",
                                     "\"#gggggg\"",
                                     "\"#b40000\\n\"",
                                     "\"b40000\"",
                                     "\"C4\"",
                                     "\"60\"",
                                     "\"\\u0000\"",
                                     "\"pad 1\"",
                                     "\"lin \""};
        QVector<QByteArray> labels;
        for (const SettingNames::Setting& setting : SettingNames::all()) {
            for (const QString& label : setting.choices)
                labels << '"' + label.toUtf8() + '"';
        }
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        return built + labels;
    }();
    return list;
}

const QVector<QByteArray>& keyNames()
{
    static const QVector<QByteArray> list = {
        "\"formatVersion\"", "\"note\"",           "\"note name\"",    "\"type\"",
        "\"channel\"",       "\"pad 1\"",          "\"pad 17\"",       "\"bank A\"",
        "\"bank E\"",        "\"bank A / pad 1\"", "\"pad 1 / note\"", "\"\"",
        "\"colour name\"",   "\"button M\"",       "\"reserved\"",     "\"velocity\""};
    return list;
}

struct Edit
{
    int start;
    int end;
    QByteArray text;
};

/// One edit read from the input: a kind, which key, and what to put there.
Edit nextEdit(Fuzz::Input& input)
{
    const BaseDocument& base = baseDocument();
    const uint8_t kind = input.byte();
    const int which = (input.byte() << 8 | input.byte()) % base.keys.size();
    const uint8_t choice = input.byte();
    const Key& key = base.keys.at(which);
    switch (kind % 5) {
    case 0:
        return {key.valueStart, key.valueEnd, values().at(choice % values().size())};
    case 1:
        return {key.valueStart, key.valueEnd, QByteArray::number(int8_t(choice))};
    case 2:
        return {key.cutStart, key.cutEnd, QByteArray()};
    case 3:
        return {key.keyStart, key.keyEnd, keyNames().at(choice % keyNames().size())};
    default:
        // Any bytes where the value starts, so that the text itself breaks.
        return {key.valueStart, key.valueStart, input.bytes(choice % 16)};
    }
}

/// Where an edit's text ends in the document; an insertion counts as reaching one byte.
int reach(const Edit& edit)
{
    return std::max(edit.end, edit.start + 1);
}

/// The default document with the input's edits; an edit that overlaps an earlier one is
/// left out.
void addUnlessOverlapping(QVector<Edit>& edits, const Edit& edit)
{
    const bool overlaps = std::any_of(edits.begin(), edits.end(), [&edit](const Edit& other) {
        return edit.start < reach(other) && other.start < reach(edit);
    });
    if (!overlaps)
        edits << edit;
}

/// Scope 0 keeps the whole document; any other keeps the format version and one key of the
/// top (a bank, "velocity", ...): a short document, read quickly, that is refused for what
/// it lacks but reads that key's settings as a whole document does.
void addScope(QVector<Edit>& edits, uint8_t scope)
{
    if (scope == 0)
        return;
    const QVector<Key>& keys = baseDocument().keys;
    QVector<int> tops;
    for (int i = 1; i < keys.size(); ++i) {
        if (keys.at(i).top)
            tops << i;
    }
    const int kept = tops.at((scope - 1) % tops.size());
    for (const int top : qAsConst(tops)) {
        if (top != kept)
            addUnlessOverlapping(edits, {keys.at(top).cutStart, keys.at(top).cutEnd, {}});
    }
}

QByteArray editedDocument(Fuzz::Input& input)
{
    QVector<Edit> edits;
    addScope(edits, input.byte());
    while (!input.atEnd())
        addUnlessOverlapping(edits, nextEdit(input));
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.start < b.start; });
    const QByteArray& text = baseDocument().text;
    QByteArray document;
    document.reserve(text.size() + 64);
    int at = 0;
    for (const Edit& edit : qAsConst(edits)) {
        document.append(text.constData() + at, edit.start - at);
        document.append(edit.text);
        at = edit.end;
    }
    document.append(text.constData() + at, text.size() - at);
    return document;
}

void checkImport(const QByteArray& document)
{
    // Bytes no import produces, so a partial write into the image would show.
    const QByteArray before(SysExMessages::kImageSize, char(0xA5));
    QByteArray image = before;
    QStringList errors;
    if (!PresetJson::fromJson(document, &image, &errors)) {
        Fuzz::check(image == before, "a refused document leaves the image untouched");
        Fuzz::check(!errors.isEmpty(), "a refused document is refused with a reason");
        return;
    }
    Fuzz::check(image.size() == SysExMessages::kImageSize, "an import gives a whole image");
    Fuzz::check(SysExMessages::firstStatusByteInBody(SysExMessages::configurationWrite(image)) < 0,
                "an imported preset goes out as a write without a status byte inside");
    QString exportError;
    const QByteArray exported = PresetJson::toJson(image, &exportError);
    Fuzz::check(!exported.isEmpty(), "an imported preset exports");
    QByteArray again(SysExMessages::kImageSize, char(0x5A));
    QStringList againErrors;
    Fuzz::check(PresetJson::fromJson(exported, &again, &againErrors), "an exported preset imports");
    Fuzz::check(again == image, "export and import give the same bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    if (size > 0 && char(data[0]) == EditsMarker) {
        Fuzz::Input input(data + 1, size - 1);
        checkImport(editedDocument(input));
    } else {
        checkImport(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    }
    return 0;
}
