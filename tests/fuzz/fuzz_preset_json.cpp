// The JSON preset import: any document either is refused with reasons and the image left as
// it was, or gives an image that goes to the controller as a sound write and exports to a
// document that imports to the same bytes.
//
// An input is either the document itself, or (first byte 01) a scope and edits to the
// document of the default preset: short inputs that reach what a whole document reaches
// (every setting there, values of every kind, keys renamed or gone, text broken in the
// middle), where mutating 32 KB of text mostly breaks the syntax. A scope keeps one key of
// the document with its groups around it (a bank, a pad, a fader's button) and cuts the rest:
// such a document reads in a fraction of a whole one's time and is refused for what it
// lacks, but reads the key's settings as a whole document does.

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
    /// The key whose object holds this one; -1 for a key of the document's top ("velocity",
    /// "bank A").
    int parent = -1;
};

struct Edit
{
    int start;
    int end;
    QByteArray text;
};

/// What a scope takes out of the default document, and the keys an edit may then touch.
struct Scope
{
    /// In the document's order, none overlapping another.
    QVector<Edit> cuts;
    QVector<int> keys;
};

struct BaseDocument
{
    QByteArray text;
    QVector<Key> keys;
    /// The whole document first.
    QVector<Scope> scopes;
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
            key.parent = open.last().first();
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

/// Whether key `inner` lies inside the value of key `outer`.
bool isInside(const QVector<Key>& keys, int inner, int outer)
{
    return inner > outer && keys.at(inner).keyStart < keys.at(outer).valueEnd;
}

/// The scope that keeps key `kept`: at each level from the key up to the top, the keys beside
/// the one kept there go (the format version stays), those before it line by line, those
/// after it in one cut from the end of its value, which takes the comma after it too.
Scope scopeKeeping(const QVector<Key>& keys, int kept)
{
    Scope scope;
    scope.keys << 0;
    for (int at = kept; at >= 0; at = keys.at(at).parent) {
        scope.keys << at;
        QVector<int> before;
        int lastAfter = -1;
        for (int i = 1; i < keys.size(); ++i) {
            if (keys.at(i).parent != keys.at(at).parent || i == at)
                continue;
            if (i < at)
                before << i;
            else
                lastAfter = i;
        }
        QVector<Edit> level;
        for (const int i : qAsConst(before))
            level << Edit{keys.at(i).cutStart, keys.at(i).cutEnd, {}};
        if (lastAfter >= 0)
            level << Edit{keys.at(at).valueEnd, keys.at(lastAfter).valueEnd, {}};
        scope.cuts += level;
    }
    for (int i = kept + 1; i < keys.size() && isInside(keys, i, kept); ++i)
        scope.keys << i;
    std::sort(scope.cuts.begin(), scope.cuts.end(),
              [](const Edit& a, const Edit& b) { return a.start < b.start; });
    return scope;
}

/// The whole document, then a scope for each key of the top and for each group below it.
QVector<Scope> scopesOf(const QByteArray& text, const QVector<Key>& keys)
{
    Scope whole;
    for (int i = 0; i < keys.size(); ++i)
        whole.keys << i;
    QVector<Scope> scopes{whole};
    for (int i = 1; i < keys.size(); ++i) {
        if (keys.at(i).parent < 0)
            scopes << scopeKeeping(keys, i);
    }
    for (int i = 1; i < keys.size(); ++i) {
        if (keys.at(i).parent >= 0 && text.at(keys.at(i).valueStart) == '{')
            scopes << scopeKeeping(keys, i);
    }
    return scopes;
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
        built.scopes = scopesOf(built.text, built.keys);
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

/// One edit read from the input: a kind, which of the scope's keys, and what to put there.
Edit nextEdit(Fuzz::Input& input, const Scope& scope)
{
    const uint8_t kind = input.byte();
    const int which = (input.byte() << 8 | input.byte()) % scope.keys.size();
    const uint8_t choice = input.byte();
    const Key& key = baseDocument().keys.at(scope.keys.at(which));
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

bool overlap(const Edit& a, const Edit& b)
{
    return a.start < reach(b) && b.start < reach(a);
}

/// Adds an edit to edits kept in the document's order unless it overlaps one of them; only
/// its neighbours there can.
void addUnlessOverlapping(QVector<Edit>& edits, const Edit& edit)
{
    const auto next =
        std::lower_bound(edits.begin(), edits.end(), edit.start,
                         [](const Edit& other, int start) { return other.start < start; });
    if ((next != edits.end() && overlap(*next, edit)) ||
        (next != edits.begin() && overlap(*(next - 1), edit)))
        return;
    edits.insert(next, edit);
}

/// The default document with the scope's cuts and the input's edits; an edit that overlaps
/// a cut or an earlier edit is left out.
QByteArray editedDocument(Fuzz::Input& input)
{
    const BaseDocument& base = baseDocument();
    const Scope& scope = base.scopes.at(input.byte() % base.scopes.size());
    QVector<Edit> edits = scope.cuts;
    while (!input.atEnd())
        addUnlessOverlapping(edits, nextEdit(input, scope));
    QByteArray document;
    document.reserve(base.text.size() + 64);
    int at = 0;
    for (const Edit& edit : qAsConst(edits)) {
        document.append(base.text.constData() + at, edit.start - at);
        document.append(edit.text);
        at = edit.end;
    }
    document.append(base.text.constData() + at, base.text.size() - at);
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
