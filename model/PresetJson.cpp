#include "model/PresetJson.h"

#include "model/ConfigImageLayout.h"
#include "model/SettingNames.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using Setting = SettingNames::Setting;
using Display = SettingNames::Display;

namespace {

const QString Separator = QStringLiteral(" / ");
const QString NoteNameSuffix = QStringLiteral(" name");
constexpr int MaxShownValueLength = 40;

/// A scalar in JSON notation, with Qt's escaping.
QByteArray scalarText(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// ---- The shape of every document ------------------------------------------------------------

/// What a name in a document ("bank A", "bank A / pad 1 / note") stands for.
struct Entry
{
    enum Kind
    {
        SettingKey,
        GroupKey,
        NoteNameKey
    };
    Kind kind = SettingKey;
    /// Into SettingNames::all() for a setting or the name beside a note, else into the groups.
    int index = 0;
};

/// One key of a written document: a group of keys, or one setting's value (or the name
/// beside a note). QJsonObject sorts its keys, which would put "pad 10" before "pad 2", so
/// the document is written from this tree in the table's order.
struct ShapeNode
{
    QString key;
    /// The key in JSON notation, with Qt's escaping.
    QByteArray keyText;
    int setting = -1;
    bool noteName = false;
    /// The value of a key that is the same in every document (the format version).
    QByteArray fixedValue;
    QVector<ShapeNode> children;
    /// Into the groups, for a group of keys.
    int group = -1;
    /// The key as it is looked up in a document's object (every key is ASCII).
    QByteArray latin1Key;
};

/// Everything about the document that is the same for every preset, worked out once: the
/// tree it is written from, the groups, and what each name of a group or a setting means.
/// Every document is read and written against the whole table, so working these out for
/// each document cost more than the document itself.
struct Shape
{
    ShapeNode root;
    QStringList groupNames;
    /// Every name a document may hold, for a key at the top.
    QHash<QString, Entry> byName;
    /// For each group, the names below it by what follows "<group> / ": a key inside a group
    /// names the group's name, " / " and the key.
    QVector<QHash<QString, Entry>> inGroup;
    /// For each setting, each label in JSON notation (choices only).
    QVector<QVector<QByteArray>> labelTexts;
    /// The name of each note 0 to 127 in JSON notation.
    QVector<QByteArray> noteNameTexts;
};

ShapeNode& childNamed(ShapeNode& parent, const QString& key)
{
    for (ShapeNode& child : parent.children) {
        if (child.key == key)
            return child;
    }
    parent.children.append(ShapeNode{key, scalarText(key), -1, false, {}, {}, -1, {}});
    return parent.children.last();
}

void addToTree(ShapeNode& root, const Setting& setting, int index)
{
    const QStringList path = setting.path();
    ShapeNode* group = &root;
    for (int i = 0; i + 1 < path.size(); ++i)
        group = &childNamed(*group, path.at(i));
    group->children.append(
        ShapeNode{setting.field, scalarText(setting.field), index, false, {}, {}, -1, {}});
    if (setting.display == Display::Note) {
        const QString key = setting.field + NoteNameSuffix;
        group->children.append(ShapeNode{key, scalarText(key), index, true, {}, {}, -1, {}});
    }
}

/// Gives each group of the tree its index into the groups, and each key its lookup form.
void indexNodes(ShapeNode& node, const QString& name, const QHash<QString, int>& groupIndex)
{
    for (ShapeNode& child : node.children) {
        child.latin1Key = child.key.toLatin1();
        if (child.children.isEmpty())
            continue;
        const QString childName = name.isEmpty() ? child.key : name + Separator + child.key;
        child.group = groupIndex.value(childName, -1);
        indexNodes(child, childName, groupIndex);
    }
}

/// Every name a document may hold; a setting's name wins over a group's, and a group's over
/// the name beside a note.
void addNames(Shape& shape)
{
    const QVector<Setting>& all = SettingNames::all();
    QHash<QString, int> groupIndex;
    for (int i = 0; i < all.size(); ++i) {
        const QStringList path = all.at(i).path();
        for (int parts = 1; parts < path.size(); ++parts) {
            const QString name = path.mid(0, parts).join(Separator);
            if (!groupIndex.contains(name)) {
                groupIndex.insert(name, shape.groupNames.size());
                shape.groupNames << name;
            }
        }
    }
    indexNodes(shape.root, QString(), groupIndex);
    for (int i = 0; i < all.size(); ++i)
        shape.byName.insert(all.at(i).name, Entry{Entry::SettingKey, i});
    for (auto it = groupIndex.constBegin(); it != groupIndex.constEnd(); ++it) {
        if (!shape.byName.contains(it.key()))
            shape.byName.insert(it.key(), Entry{Entry::GroupKey, it.value()});
    }
    for (int i = 0; i < all.size(); ++i) {
        const QString name = all.at(i).name + NoteNameSuffix;
        if (all.at(i).display == Display::Note && !shape.byName.contains(name))
            shape.byName.insert(name, Entry{Entry::NoteNameKey, i});
    }

    // What a key inside a group names: the group's name, " / " and the key.
    shape.inGroup.resize(shape.groupNames.size());
    for (auto it = shape.byName.constBegin(); it != shape.byName.constEnd(); ++it) {
        const QStringList path = it.key().split(Separator);
        for (int parts = 1; parts < path.size(); ++parts) {
            const auto group = groupIndex.constFind(path.mid(0, parts).join(Separator));
            if (group != groupIndex.constEnd())
                shape.inGroup[group.value()].insert(path.mid(parts).join(Separator), it.value());
        }
    }
}

void addValueTexts(Shape& shape)
{
    for (const Setting& setting : SettingNames::all()) {
        QVector<QByteArray> labels;
        for (const QString& label : setting.choices)
            labels << scalarText(label);
        shape.labelTexts << labels;
    }
    for (int note = 0; note < 128; ++note)
        shape.noteNameTexts << scalarText(SettingNames::noteName(note));
}

const Shape& shape()
{
    static const Shape value = [] {
        Shape built;
        const QString version = PresetJson::formatVersionKey();
        built.root.children.append(ShapeNode{version,
                                             scalarText(version),
                                             -1,
                                             false,
                                             scalarText(PresetJson::FormatVersion),
                                             {},
                                             -1,
                                             {}});
        for (int i = 0; i < SettingNames::all().size(); ++i)
            addToTree(built.root, SettingNames::all().at(i), i);
        addNames(built);
        addValueTexts(built);
        return built;
    }();
    return value;
}

void addGroupNodes(QVector<const ShapeNode*>& nodes, const ShapeNode& node)
{
    for (const ShapeNode& child : node.children) {
        if (child.group >= 0) {
            nodes[child.group] = &child;
            addGroupNodes(nodes, child);
        }
    }
}

/// The tree's node of each group, for a group a document names from further out.
const ShapeNode& groupNode(int group)
{
    static const QVector<const ShapeNode*> nodes = [] {
        QVector<const ShapeNode*> built(shape().groupNames.size(), nullptr);
        addGroupNodes(built, shape().root);
        return built;
    }();
    return *nodes.at(group);
}

// ---- Writing --------------------------------------------------------------------------------

/// A setting's value in JSON notation: a value outside the labels is kept as its number;
/// reading it back refuses it by name.
void appendValueText(QByteArray& out, int index, int value)
{
    const Setting& setting = SettingNames::all().at(index);
    switch (setting.display) {
    case Display::OnOff:
        if (value == 0 || value == 1) {
            out += value == 1 ? "true" : "false";
            return;
        }
        break;
    case Display::Colour:
        // Only '#' and hex digits, which JSON writes as they are.
        out += '"';
        out += SettingNames::colourText(value).toLatin1();
        out += '"';
        return;
    case Display::Choice:
        if (setting.accepts(value)) {
            out += shape().labelTexts.at(index).at(value);
            return;
        }
        break;
    case Display::Number:
    case Display::Note:
        break;
    }
    char digits[16];
    out.append(digits, std::snprintf(digits, sizeof digits, "%d", value));
}

void appendNoteNameText(QByteArray& out, int note)
{
    const QVector<QByteArray>& texts = shape().noteNameTexts;
    out += note >= 0 && note < texts.size() ? texts.at(note)
                                            : scalarText(SettingNames::noteName(note));
}

void writeNode(QByteArray& out, const ShapeNode& node, int depth, const QByteArray& image)
{
    if (node.children.isEmpty() && node.setting < 0) {
        out += node.fixedValue;
        return;
    }
    if (node.setting >= 0) {
        const int value = SettingNames::read(image, SettingNames::all().at(node.setting));
        if (node.noteName)
            appendNoteNameText(out, value);
        else
            appendValueText(out, node.setting, value);
        return;
    }
    out += "{\n";
    for (int i = 0; i < node.children.size(); ++i) {
        const ShapeNode& child = node.children.at(i);
        out.append(4 * (depth + 1), ' ');
        out += child.keyText;
        out += ": ";
        writeNode(out, child, depth + 1, image);
        out += i + 1 < node.children.size() ? ",\n" : "\n";
    }
    out.append(4 * depth, ' ');
    out += '}';
}

/// What a document cannot carry: bytes that no write of the value gives back. `rewritten`
/// is a copy of the image, used to try the write and set back afterwards.
bool representable(const QByteArray& image, QByteArray& rewritten, const Setting& setting)
{
    SettingNames::write(rewritten, setting, SettingNames::read(image, setting));
    bool same = true;
    for (int byte = setting.offset; byte < setting.offset + setting.size; ++byte) {
        if (uchar(image.at(byte)) > 0x7F || rewritten.at(byte) != image.at(byte))
            same = false;
        rewritten[byte] = image.at(byte);
    }
    return same;
}

// ---- Reading --------------------------------------------------------------------------------

QString shownValue(const QJsonValue& value)
{
    QString text = QString::fromUtf8(scalarText(value));
    if (text.size() > MaxShownValueLength)
        text = text.left(MaxShownValueLength) + QStringLiteral("...");
    return text;
}

/// "#" and six hex digits, nothing before or after.
bool isColourText(const QString& text)
{
    if (text.size() != 7 || text.at(0) != QLatin1Char('#'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
}

/// Walks a document and writes what it finds into an image.
class DocumentReader
{
public:
    QByteArray image = QByteArray(ConfigImageLayout::ImageSize, '\0');
    QStringList errors;

    DocumentReader()
        : m_settingSeen(size_t(SettingNames::all().size()), false),
          m_groupSeen(size_t(shape().groupNames.size()), false),
          m_groupRefused(size_t(shape().groupNames.size()), false)
    {
    }

    /// Reads the keys of the document's top (`node` the root, `group` -1) or of one group:
    /// first those a written document has there, each looked up by its name, then, when the
    /// object holds more, the others one by one (names of settings further in, unknown keys).
    void readGroup(const QJsonObject& object, const ShapeNode& node, int group)
    {
        int known = 0;
        for (const ShapeNode& child : node.children) {
            const auto it = object.constFind(QLatin1String(child.latin1Key));
            if (it == object.constEnd())
                continue;
            ++known;
            if (child.group >= 0)
                readEntry(Entry{Entry::GroupKey, child.group}, it.value());
            else if (child.setting >= 0 && !child.noteName)
                readEntry(Entry{Entry::SettingKey, child.setting}, it.value());
        }
        if (known < object.size())
            readOtherKeys(object, node, group);
    }

    void readOtherKeys(const QJsonObject& object, const ShapeNode& node, int group)
    {
        const Shape& names = shape();
        const QHash<QString, Entry>& keys = group < 0 ? names.byName : names.inGroup.at(group);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            const bool read =
                std::any_of(node.children.begin(), node.children.end(),
                            [&key](const ShapeNode& child) { return child.key == key; });
            if (read)
                continue;
            const auto entry = keys.constFind(key);
            if (entry == keys.constEnd()) {
                const QString name = group < 0 ? key : names.groupNames.at(group) + Separator + key;
                errors << QStringLiteral("%1: unknown key").arg(name);
                continue;
            }
            readEntry(*entry, it.value());
        }
    }

    void readEntry(const Entry& entry, const QJsonValue& value)
    {
        switch (entry.kind) {
        case Entry::SettingKey:
            m_settingsSeen += m_settingSeen.at(entry.index) ? 0 : 1;
            m_settingSeen[entry.index] = true;
            readSetting(SettingNames::all().at(entry.index), value);
            break;
        case Entry::GroupKey:
            m_groupsSeen += m_groupSeen.at(entry.index) ? 0 : 1;
            m_groupSeen[entry.index] = true;
            readSubgroup(entry.index, value);
            break;
        case Entry::NoteNameKey:
            break;
        }
    }

    /// One line per setting that the document lacks, or per group when it lacks all of it.
    void reportMissing()
    {
        // The usual document: every group and every setting there.
        if (m_settingsSeen == SettingNames::all().size() &&
            m_groupsSeen == shape().groupNames.size())
            return;
        reportMissingBelow(shape().root);
    }

private:
    /// Walks the groups the document has, in the table's order; a group it lacks or refused
    /// takes its settings with it.
    void reportMissingBelow(const ShapeNode& node)
    {
        for (const ShapeNode& child : node.children) {
            if (child.group >= 0) {
                if (m_groupRefused.at(child.group))
                    continue;
                if (!m_groupSeen.at(child.group))
                    errors << QStringLiteral("%1: missing").arg(shape().groupNames.at(child.group));
                else
                    reportMissingBelow(child);
            } else if (child.setting >= 0 && !child.noteName && !m_settingSeen.at(child.setting)) {
                const Setting& setting = SettingNames::all().at(child.setting);
                errors << QStringLiteral("%1: missing (allowed: %2)")
                              .arg(setting.name, setting.rangeText());
            }
        }
    }

    void readSubgroup(int group, const QJsonValue& value)
    {
        if (!value.isObject()) {
            errors << QStringLiteral("%1: %2 is not an object of settings")
                          .arg(shape().groupNames.at(group), shownValue(value));
            m_groupRefused[group] = true;
            return;
        }
        readGroup(value.toObject(), groupNode(group), group);
    }

    void readSetting(const Setting& setting, const QJsonValue& value)
    {
        int stored = 0;
        if (!toStored(setting, value, &stored))
            return;
        if (!setting.accepts(stored)) {
            refuse(setting, value, QStringLiteral("is out of range"));
            return;
        }
        SettingNames::write(image, setting, stored);
    }

    bool toStored(const Setting& setting, const QJsonValue& value, int* stored)
    {
        switch (setting.display) {
        case Display::Number:
        case Display::Note:
            return wholeNumber(setting, value, stored);
        case Display::OnOff:
            if (!value.isBool())
                return refuse(setting, value, QStringLiteral("is not true or false"));
            *stored = value.toBool() ? 1 : 0;
            return true;
        case Display::Colour:
            return colour(setting, value, stored);
        case Display::Choice:
            break;
        }
        if (!value.isString())
            return refuse(setting, value, QStringLiteral("is not a label"));
        *stored = setting.choices.indexOf(value.toString());
        if (*stored < 0)
            return refuse(setting, value, QStringLiteral("is not one of the labels"));
        return true;
    }

    bool wholeNumber(const Setting& setting, const QJsonValue& value, int* stored)
    {
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number)
            return refuse(setting, value, QStringLiteral("is not a whole number"));
        if (std::abs(number) > 1e6)
            return refuse(setting, value, QStringLiteral("is out of range"));
        *stored = int(number);
        return true;
    }

    bool colour(const Setting& setting, const QJsonValue& value, int* stored)
    {
        if (!value.isString() || !isColourText(value.toString()))
            return refuse(setting, value, QStringLiteral("is not a colour"));
        // The image keeps half of each 8-bit channel, as the colour dialog stores it.
        const uint rgb = value.toString().mid(1).toUInt(nullptr, 16);
        *stored = int(((rgb >> 17) & 0x7F) << 16 | ((rgb >> 9) & 0x7F) << 8 | ((rgb >> 1) & 0x7F));
        return true;
    }

    bool refuse(const Setting& setting, const QJsonValue& value, const QString& problem)
    {
        errors << QStringLiteral("%1: %2 %3 (allowed: %4)")
                      .arg(setting.name, shownValue(value), problem, setting.rangeText());
        return false;
    }

    // std::vector, not QVector: it is filled in one go rather than element by element.
    std::vector<bool> m_settingSeen;
    std::vector<bool> m_groupSeen;
    int m_settingsSeen = 0;
    int m_groupsSeen = 0;
    // Their settings are not reported missing as well.
    std::vector<bool> m_groupRefused;
};

QString versionProblem(const QJsonObject& root)
{
    const QString key = PresetJson::formatVersionKey();
    if (!root.contains(key))
        return QStringLiteral("%1: missing, so this is no preset in JSON form (allowed: %2)")
            .arg(key)
            .arg(PresetJson::FormatVersion);
    if (root.value(key) != QJsonValue(PresetJson::FormatVersion))
        return QStringLiteral("%1: %2 is not a version this program reads (allowed: %3)")
            .arg(key, shownValue(root.value(key)))
            .arg(PresetJson::FormatVersion);
    return QString();
}

} // namespace

QString PresetJson::formatVersionKey()
{
    return QStringLiteral("formatVersion");
}

QByteArray PresetJson::toJson(const QByteArray& image, QString* error)
{
    Q_ASSERT(image.size() == ConfigImageLayout::ImageSize);
    QByteArray rewritten = image;
    for (const Setting& setting : SettingNames::all()) {
        if (!representable(image, rewritten, setting)) {
            if (error)
                *error = QStringLiteral("%1: the bytes at %2 (%3) are no preset's")
                             .arg(setting.name)
                             .arg(setting.offset)
                             .arg(QString::fromLatin1(
                                 image.mid(setting.offset, setting.size).toHex(' ')));
            return QByteArray();
        }
    }
    QByteArray out;
    out.reserve(20000);
    writeNode(out, shape().root, 0, image);
    return out + '\n';
}

bool PresetJson::fromJson(const QByteArray& json, QByteArray* image, QStringList* errors)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    QStringList faults;
    if (parseError.error != QJsonParseError::NoError) {
        faults << QStringLiteral("not JSON: %1 at byte %2")
                      .arg(parseError.errorString())
                      .arg(parseError.offset);
    } else if (!document.isObject()) {
        faults << QStringLiteral("the document is not an object of settings");
    } else if (const QString problem = versionProblem(document.object()); !problem.isEmpty()) {
        faults << problem;
    } else {
        DocumentReader reader;
        reader.readGroup(document.object(), shape().root, -1);
        reader.reportMissing();
        faults = reader.errors;
        if (faults.isEmpty() && image)
            *image = reader.image;
    }
    if (errors)
        *errors = faults;
    return faults.isEmpty();
}
