/*
 * Shows the settings of one kind of control, one bank at a time, from copies of the rows' values
 * kept in m_rows. Reads through data() come from those copies, while setData hands an edit to
 * DataManagement and leaves m_rows alone. The change observer then calls onImageChanged, which
 * rereads the row and emits dataChanged, so an edit becomes visible only by that way back. The
 * tables in fieldsOf tie the roles to the getter and setter keys on both paths. The model holds
 * DataManagement by reference and uses it in the destructor, so DataManagement must outlive it.
 */
#include "ui/ControlListModel.h"

#include "model/DataManagement.h"
#include "model/SettingNames.h"

#include <QColor>

namespace {

// Four banks give 64 pads, 32 knobs and 16 faders, numbered on from one bank to the next.
// controlIndexOf and onImageChanged both work with these sizes, one to reach the control index and
// the other to get back to the row.
constexpr int PadsPerBank = 16;
constexpr int KnobsPerBank = 8;
constexpr int FadersPerBank = 4;
constexpr int TransportButtons = 3;
constexpr int Banks = 4;

// The colour as the scene shows it: the image keeps 7-bit channels.
QString padColorText(const QVariantMap& pad)
{
    // Doubling brings a 7-bit channel near the 8-bit range: 127, 64, 0 becomes 254, 128, 0 and
    // reads "#fe8000". A missing key counts as 0.
    const QColor color(pad.value(QStringLiteral("padR")).toInt() * 2,
                       pad.value(QStringLiteral("padG")).toInt() * 2,
                       pad.value(QStringLiteral("padB")).toInt() * 2);
    // A channel of 128 or more doubles to over 255, which makes the QColor invalid; the text is
    // then black.
    return color.isValid() ? color.name() : QStringLiteral("#000000");
}

// What the change observer names each kind of control by ("pad/3/padData").
bool observedBy(ControlListModel::Kind kind, const QString& control)
{
    switch (kind) {
    case ControlListModel::Kind::Pads:
        return control == QLatin1String("pad");
    case ControlListModel::Kind::Knobs:
        return control == QLatin1String("knob");
    case ControlListModel::Kind::Faders:
        return control == QLatin1String("fader");
    case ControlListModel::Kind::Transport:
        return control == QLatin1String("transport");
    case ControlListModel::Kind::Parameters:
        // The parameter pane gathers settings reported under two names, and both lead to its one
        // row.
        return control == QLatin1String("sequencer") || control == QLatin1String("velocity");
    }
    return false;
}

} // namespace

ControlListModel::ControlListModel(Kind kind, DataManagement& data, QObject* parent)
    : QAbstractListModel(parent), m_kind(kind), m_data(data)
{
    // The row count is fixed here for the model's life, and reloadAll fills only as many rows as
    // it finds.
    m_rows.resize(perBank());
    reloadAll();
    // Registered under the model's address, the key the destructor removes it by; without that
    // removal the lambda would be left with a dangling pointer.
    m_data.addChangeObserver(this, [this](const QString& fieldKey) { onImageChanged(fieldKey); });
}

ControlListModel::~ControlListModel()
{
    m_data.removeChangeObserver(this);
}

// A field's position in its table is its role's offset from FirstSettingRole, so padColor, at
// position 7, has the role FirstSettingRole + 7. The tables are built on first use and never
// changed, which keeps the returned reference valid. Field stores bare pointers, so its texts must
// be literals or live as long.
const QVector<ControlListModel::Field>& ControlListModel::fieldsOf(Kind kind)
{
    // The channels padR, padG and padB have no setter key: a colour is written whole, through
    // padColor and the key padRGB.
    static const QVector<Field> pads{
        {"padtype", "padtype", nullptr}, {"padData", "padData", nullptr},
        {"padCh", "padCh", nullptr},     {"padMode", "padMode", nullptr},
        {"padR", nullptr, nullptr},      {"padG", nullptr, nullptr},
        {"padB", nullptr, nullptr},      {"padColor", "padRGB", nullptr}};
    static const QVector<Field> knobs{
        {"bqmType", "bqmType", nullptr},     {"bqmData", "bqmData", nullptr},
        {"bqmCh", "bqmCh", nullptr},         {"bqmLsbMin", "bqmLsbMin", nullptr},
        {"bqmLsbMax", "bqmLsbMax", nullptr}, {"bqmMsbMin", "bqmMsbMin", nullptr},
        {"bqmMsbMax", "bqmMsbMax", nullptr}};
    static const QVector<Field> faders = [] {
        QVector<Field> fields{{"clipperType", "clipperType", nullptr},
                              {"clipperData", "clipperData", nullptr},
                              {"clipperCh", "clipperCh", nullptr},
                              {"clipperLsbMin", "clipperLsbMin", nullptr},
                              {"clipperLsbMax", "clipperLsbMax", nullptr},
                              {"clipperMsbMin", "clipperMsbMin", nullptr},
                              {"clipperMsbMax", "clipperMsbMax", nullptr}};
        // The M, S and R buttons of each fader.
        static const char* const buttonKeys[] = {
            "clipperAtMode0", "clipperAtData0", "clipperAtChannel0", "clipperAtBehavior0",
            "clipperAtMode1", "clipperAtData1", "clipperAtChannel1", "clipperAtBehavior1",
            "clipperAtMode2", "clipperAtData2", "clipperAtChannel2", "clipperAtBehavior2"};
        // The twelve button fields follow the seven of the fader itself, so clipperAtMode0 has
        // position 7 and the table ends with 19 fields.
        for (const char* key : buttonKeys)
            fields.append({key, key, nullptr});
        return fields;
    }();
    static const QVector<Field> transport{{"wbtype", "wbtype", nullptr},
                                          {"wbData", "wbData", nullptr},
                                          {"wbCh", "wbCh", nullptr},
                                          {"wbMode", "wbMode", nullptr}};
    // Several getter and setter keys differ here in the case of the first letter only. The
    // comparisons are case-sensitive, so the two columns can't be swapped.
    static const QVector<Field> parameters{{"noteRepeatTempo", "NoteRepeatTempo", nullptr},
                                           {"noteRepeatTimeDiv", "NoteRepeatTimeDiv", nullptr},
                                           {"noteRepeatSwing", "NoteRepeatSwing", nullptr},
                                           {"noteRepeatGate", "NoteRepeatGate", nullptr},
                                           {"seqTempo", "SeqTempo", nullptr},
                                           {"seqSwing", "SeqSwing", nullptr},
                                           {"seqTimeDiv", "SeqTimeDiv", nullptr},
                                           {"curveType", "curveType", "curve"},
                                           {"uniStreng", "uniStreng", "intensity"}};
    switch (kind) {
    case Kind::Pads:
        return pads;
    case Kind::Knobs:
        return knobs;
    case Kind::Faders:
        return faders;
    case Kind::Transport:
        return transport;
    case Kind::Parameters:
        return parameters;
    }
    // Reached only by a value outside the enum.
    return parameters;
}

int ControlListModel::perBank() const
{
    switch (m_kind) {
    case Kind::Pads:
        return PadsPerBank;
    case Kind::Knobs:
        return KnobsPerBank;
    case Kind::Faders:
        return FadersPerBank;
    case Kind::Transport:
        return TransportButtons;
    case Kind::Parameters:
        return 1;
    }
    return 1;
}

int ControlListModel::bankCount() const
{
    // With a single bank, m_bank stays 0 and the control index equals the row.
    return m_kind == Kind::Transport || m_kind == Kind::Parameters ? 1 : Banks;
}

void ControlListModel::setBank(int bank)
{
    // An unchanged or impossible bank is ignored without a signal, so a kind with one bank never
    // gets past this line.
    if (bank == m_bank || bank < 0 || bank >= bankCount())
        return;
    m_bank = bank;
    // The rows are refilled before the signals, because a view may read them while it handles
    // dataChanged.
    reloadAll();
    emit dataChanged(index(0), index(rowCount() - 1));
    emit bankChanged(m_bank);
}

int ControlListModel::controlIndexOf(int row) const
{
    // Row 5 of bank 2 of the pads is control 2 * 16 + 5 = 37.
    return m_bank * perBank() + row;
}

QVariantMap ControlListModel::readControl(int controlIndex) const
{
    // The getters only read; they are slots without const for the scene's sake.
    auto& data = const_cast<DataManagement&>(m_data);
    QVariantMap values;
    switch (m_kind) {
    case Kind::Pads:
        values = data.getPadInfo(controlIndex);
        // The colour text is derived here, so it is renewed with each reread of the pad.
        values.insert(QStringLiteral("padColor"), padColorText(values));
        break;
    case Kind::Knobs:
        values = data.getBQMInfo(controlIndex);
        break;
    case Kind::Faders:
        values = data.getClipperInfo(controlIndex);
        break;
    case Kind::Transport:
        values = data.getWalkingBeltInfo(controlIndex);
        break;
    case Kind::Parameters:
        // The parameter pane has one set of values, so the index is not used.
        values = data.getWalkingSequencerInfo();
        break;
    }
    return values;
}

void ControlListModel::reloadAll()
{
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows[row] = readControl(controlIndexOf(row));
}

// Translates the last part of an observer key into roles: "curve" finds curveType by its alias. In
// the loop padRGB would match padColor alone, and editors showing a single channel would miss the
// change. An empty result means the key belongs to no writable field.
QVector<int> ControlListModel::rolesNamedBy(const QString& key) const
{
    const QVector<Field>& fields = fieldsOf(m_kind);
    // A colour changes the three channels and what the scene shows of them.
    if (m_kind == Kind::Pads && key == QLatin1String("padRGB"))
        return {roleOf(QStringLiteral("padR")), roleOf(QStringLiteral("padG")),
                roleOf(QStringLiteral("padB")), roleOf(QStringLiteral("padColor"))};
    for (int i = 0; i < fields.size(); ++i) {
        const Field& field = fields.at(i);
        if ((field.writeKey && key == QLatin1String(field.writeKey)) ||
            (field.alias && key == QLatin1String(field.alias)))
            return {FirstSettingRole + i};
    }
    return {};
}

void ControlListModel::onImageChanged(const QString& fieldKey)
{
    const QStringList parts = fieldKey.split(QLatin1Char('/'));
    if (parts.size() == 3 && observedBy(m_kind, parts.at(0))) {
        // "pad/19/padData" gives row 3 while bank 1 is shown (19 - 16) and row 19 while bank 0 is
        // shown, which is outside its 16 rows.
        const int row = parts.at(1).toInt() - m_bank * perBank();
        if (m_kind == Kind::Parameters || (row >= 0 && row < rowCount())) {
            const QVector<int> roles = rolesNamedBy(parts.at(2));
            if (roles.isEmpty())
                return; // a key no setter takes: nothing was written
            const int shownRow = m_kind == Kind::Parameters ? 0 : row;
            // The whole row is read again, though the signal names only the roles that the key
            // stands for.
            m_rows[shownRow] = readControl(controlIndexOf(shownRow));
            emit dataChanged(index(shownRow), index(shownRow), roles);
        }
        // A control of another bank needs no work now, since setBank rereads the rows when that
        // bank is chosen.
        return;
    }
    if (parts.size() == 3 && parts.at(0) != QLatin1String("luminance"))
        return; // one field of another kind of control
    // A whole image, an undo, a batch or a brightness: every row may have changed.
    reloadAll();
    emit dataChanged(index(0), index(rowCount() - 1));
}

int ControlListModel::roleOf(const QString& name) const
{
    if (name == QLatin1String("controlIndex"))
        return ControlIndexRole;
    const QVector<Field>& fields = fieldsOf(m_kind);
    for (int i = 0; i < fields.size(); ++i)
        if (name == QLatin1String(fields.at(i).name))
            return FirstSettingRole + i;
    // Since -1 lies below the setting roles, data() answers it with an empty value and setData
    // with false.
    return -1;
}

QVariant ControlListModel::value(int row, const QString& name) const
{
    return data(index(row), roleOf(name));
}

bool ControlListModel::setValue(int row, const QString& name, const QVariant& value)
{
    return setData(index(row), value, roleOf(name));
}

int ControlListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ControlListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == ControlIndexRole)
        return controlIndexOf(index.row());
    // Roles below the first setting, such as Qt::DisplayRole, come out negative and get an empty
    // value.
    const int field = role - FirstSettingRole;
    const QVector<Field>& fields = fieldsOf(m_kind);
    if (field < 0 || field >= fields.size())
        return {};
    return m_rows.at(index.row()).value(QLatin1String(fields.at(field).name));
}

bool ControlListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int field = role - FirstSettingRole;
    const QVector<Field>& fields = fieldsOf(m_kind);
    // Refuses controlIndex, whose offset is -1, and fields without a setter key, such as padR.
    if (field < 0 || field >= fields.size() || !fields.at(field).writeKey)
        return false;
    const QString key = QLatin1String(fields.at(field).writeKey);
    const int control = controlIndexOf(index.row());
    // The change observer reports the write back, as it does for the scene's direct calls;
    // that report is the one dataChanged of this edit.
    if (m_kind == Kind::Pads && key == QLatin1String("padRGB")) {
        // Colours arrive as text and skip the number check below. name() brings them to one form,
        // so "red" is passed on as "#ff0000".
        const QColor color(value.toString());
        if (!color.isValid())
            return false;
        m_data.setPadInfo(control, key, color.name());
        return true;
    }
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    const SettingNames::Setting* setting = DataManagement::settingOf(key);
    // The value must convert to an integer, have an entry in the table of settings and be accepted
    // by it before a setter is called.
    if (!isNumber || !setting || !setting->accepts(number))
        return false;
    switch (m_kind) {
    case Kind::Pads:
        m_data.setPadInfo(control, key, number);
        break;
    case Kind::Knobs:
        m_data.setBQMInfo(control, key, number);
        break;
    case Kind::Faders:
        m_data.setClipperInfo(control, key, number);
        break;
    case Kind::Transport:
        m_data.setWalkingBeltInfo(control, key, number);
        break;
    case Kind::Parameters:
        m_data.setWalkingSequencer(key, number);
        break;
    }
    // True means that the value passed the checks and was handed to the setter.
    return true;
}

Qt::ItemFlags ControlListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Flags belong to the row, not to a role, so whether a single setting can be written is
    // decided in setData.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> ControlListModel::roleNames() const
{
    QHash<int, QByteArray> names{{ControlIndexRole, QByteArrayLiteral("controlIndex")}};
    const QVector<Field>& fields = fieldsOf(m_kind);
    // The scene sees the getter's names, numbered by table position just as roleOf, data and
    // setData count them.
    for (int i = 0; i < fields.size(); ++i)
        names.insert(FirstSettingRole + i, QByteArray(fields.at(i).name));
    return names;
}
