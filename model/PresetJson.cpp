#include "model/PresetJson.h"

#include "model/ConfigImageLayout.h"
#include "model/SettingNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <cmath>

using Setting = SettingNames::Setting;
using Display = SettingNames::Display;

namespace {

const QString Separator = QStringLiteral(" / ");
const QString NoteNameSuffix = QStringLiteral(" name");
constexpr int MaxShownValueLength = 40;

// ---- Writing --------------------------------------------------------------------------------

/// One key of the document; QJsonObject sorts its keys, which would put "pad 10" before
/// "pad 2", so the document is written from this tree in the table's order.
struct Node
{
    QString key;
    QJsonValue value;
    QVector<Node> children;
};

Node& childNamed(Node& parent, const QString& key)
{
    for (Node& child : parent.children) {
        if (child.key == key)
            return child;
    }
    parent.children.append(Node{key, QJsonValue(), {}});
    return parent.children.last();
}

QJsonValue jsonValue(const Setting& setting, int value)
{
    switch (setting.display) {
    case Display::OnOff:
        if (value == 0 || value == 1)
            return value == 1;
        break;
    case Display::Colour:
        return SettingNames::colourText(value);
    case Display::Choice:
        if (setting.accepts(value))
            return setting.choices.at(value);
        break;
    case Display::Number:
    case Display::Note:
        break;
    }
    // A value outside the labels is kept as its number; reading it back refuses it by name.
    return value;
}

void addSetting(Node& root, const Setting& setting, int value)
{
    const QStringList path = setting.path();
    Node* group = &root;
    for (int i = 0; i + 1 < path.size(); ++i)
        group = &childNamed(*group, path.at(i));
    group->children.append(Node{setting.field, jsonValue(setting, value), {}});
    if (setting.display == Display::Note)
        group->children.append(
            Node{setting.field + NoteNameSuffix, SettingNames::noteName(value), {}});
}

/// A scalar in JSON notation, with Qt's escaping.
QByteArray scalarText(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

void writeNode(QByteArray& out, const Node& node, int depth)
{
    if (node.children.isEmpty()) {
        out += scalarText(node.value);
        return;
    }
    const QByteArray indent(4 * (depth + 1), ' ');
    out += "{\n";
    for (int i = 0; i < node.children.size(); ++i) {
        const Node& child = node.children.at(i);
        out += indent + scalarText(child.key) + ": ";
        writeNode(out, child, depth + 1);
        out += i + 1 < node.children.size() ? ",\n" : "\n";
    }
    out += QByteArray(4 * depth, ' ') + "}";
}

/// What a document cannot carry: bytes that no write of the value gives back.
bool representable(const QByteArray& image, const Setting& setting)
{
    QByteArray rewritten = image;
    SettingNames::write(rewritten, setting, SettingNames::read(image, setting));
    for (int byte = setting.offset; byte < setting.offset + setting.size; ++byte) {
        if (uchar(image.at(byte)) > 0x7F || rewritten.at(byte) != image.at(byte))
            return false;
    }
    return true;
}

// ---- Reading --------------------------------------------------------------------------------

QString shownValue(const QJsonValue& value)
{
    QString text = QString::fromUtf8(scalarText(value));
    if (text.size() > MaxShownValueLength)
        text = text.left(MaxShownValueLength) + QStringLiteral("...");
    return text;
}

/// Every name that stands for a group of settings ("bank A", "bank A / pad 1").
const QSet<QString>& groupNames()
{
    static const QSet<QString> groups = [] {
        QSet<QString> names;
        for (const Setting& setting : SettingNames::all()) {
            const QStringList path = setting.path();
            for (int parts = 1; parts < path.size(); ++parts)
                names.insert(path.mid(0, parts).join(Separator));
        }
        return names;
    }();
    return groups;
}

bool isNoteNameKey(const QString& name)
{
    if (!name.endsWith(NoteNameSuffix))
        return false;
    const Setting* note = SettingNames::find(name.chopped(NoteNameSuffix.size()));
    return note && note->display == Display::Note;
}

const QRegularExpression& colourPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return pattern;
}

/// Walks a document and writes what it finds into an image.
class DocumentReader
{
public:
    QByteArray image = QByteArray(ConfigImageLayout::ImageSize, '\0');
    QStringList errors;

    void readGroup(const QJsonObject& object, const QString& prefix)
    {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (prefix.isEmpty() && it.key() == PresetJson::formatVersionKey())
                continue;
            const QString name = prefix.isEmpty() ? it.key() : prefix + Separator + it.key();
            m_seen.insert(name);
            if (const Setting* setting = SettingNames::find(name))
                readSetting(*setting, it.value());
            else if (groupNames().contains(name))
                readSubgroup(name, it.value());
            else if (!isNoteNameKey(name))
                errors << QStringLiteral("%1: unknown key").arg(name);
        }
    }

    /// One line per setting that the document lacks, or per group when it lacks all of it.
    void reportMissing()
    {
        QStringList reported;
        for (const Setting& setting : SettingNames::all()) {
            const QStringList path = setting.path();
            for (int parts = 1; parts <= path.size(); ++parts) {
                const QString name = path.mid(0, parts).join(Separator);
                if (m_refusedGroups.contains(name))
                    break;
                if (m_seen.contains(name))
                    continue;
                if (!reported.contains(name))
                    reported << name;
                break;
            }
        }
        for (const QString& name : qAsConst(reported)) {
            const Setting* setting = SettingNames::find(name);
            errors << (setting ? QStringLiteral("%1: missing (allowed: %2)")
                                     .arg(name, setting->rangeText())
                               : QStringLiteral("%1: missing").arg(name));
        }
    }

private:
    void readSubgroup(const QString& name, const QJsonValue& value)
    {
        if (!value.isObject()) {
            errors << QStringLiteral("%1: %2 is not an object of settings")
                          .arg(name, shownValue(value));
            m_refusedGroups.insert(name);
            return;
        }
        readGroup(value.toObject(), name);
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
        if (!value.isString() || !colourPattern().match(value.toString()).hasMatch())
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

    QSet<QString> m_seen;
    // Their settings are not reported missing as well.
    QSet<QString> m_refusedGroups;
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
    Node root;
    root.children.append(Node{formatVersionKey(), FormatVersion, {}});
    for (const Setting& setting : SettingNames::all()) {
        if (!representable(image, setting)) {
            if (error)
                *error = QStringLiteral("%1: the bytes at %2 (%3) are no preset's")
                             .arg(setting.name)
                             .arg(setting.offset)
                             .arg(QString::fromLatin1(
                                 image.mid(setting.offset, setting.size).toHex(' ')));
            return QByteArray();
        }
        addSetting(root, setting, SettingNames::read(image, setting));
    }
    QByteArray out;
    writeNode(out, root, 0);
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
        reader.readGroup(document.object(), QString());
        reader.reportMissing();
        faults = reader.errors;
        if (faults.isEmpty() && image)
            *image = reader.image;
    }
    if (errors)
        *errors = faults;
    return faults.isEmpty();
}
