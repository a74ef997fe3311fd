/*
 * Describes the preset settings of the configuration image in one table, and uses that table to
 * turn image bytes into values and values into text. The add functions fill a TableBuilder in a
 * fixed order, and the result is built on the first call of all() and not changed afterwards.
 * find() and at() keep indexes into that table, so the pointers they return stay valid until the
 * program ends. read() and write() take an entry and pack or unpack its one, two or three bytes as
 * a single int. write() does not check the range, so a value from outside goes through accepts()
 * first.
 */
#include "model/SettingNames.h"

#include "model/ConfigImageLayout.h"

#include <QHash>

using Layout = ConfigImageLayout;
using Setting = SettingNames::Setting;
using Display = SettingNames::Display;
using Control = SettingNames::Control;

namespace {

// Joins the parts of a name in add() and splits them again in path(), so no prefix part or field
// may contain it. A "/" without spaces does not split.
const QString Separator = QStringLiteral(" / ");

// The image holds channels as 1 to 16, not as the 0 to 15 of a MIDI status byte, so a stored 0 is
// out of range.
constexpr int ChannelMinimum = 1;
constexpr int ChannelMaximum = 16;
// The scene's tempo boxes allow 20 to 240 beats per minute.
constexpr int TempoMinimum = 20;
// A tempo is stored as two nibbles, which hold at most 255; 240 is 0xF0, stored as the bytes 15
// and 0.
constexpr int TempoMaximum = 240;

// A label's position is the stored byte, here 0 for momentary and 1 for toggle. Reordering any
// label list changes what existing images mean. These lists are filled at program start, so all()
// must not be called from another file's static initialiser, which may run earlier.
const QStringList ModeLabels = {QStringLiteral("momentary"), QStringLiteral("toggle")};
const QStringList BankLetters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                 QStringLiteral("D")};
const QStringList FaderButtonLetters = {QStringLiteral("M"), QStringLiteral("S"),
                                        QStringLiteral("R")};
const QStringList TransportNames = {QStringLiteral("start"), QStringLiteral("stop"),
                                    QStringLiteral("record")};

// Position again is the stored value: {50, 55, 57} gives "57%" for a stored 2, not for a stored
// 57.
QStringList percentLabels(std::initializer_list<int> percents)
{
    QStringList labels;
    for (int percent : percents)
        labels << QStringLiteral("%1%").arg(percent);
    return labels;
}

// Twenty labels in steps of ten: a stored 0 is "10%", 9 is "100%" and 19 is "200%".
QStringList gateLabels()
{
    QStringList labels;
    for (int percent = 10; percent <= 200; percent += 10)
        labels << QStringLiteral("%1%").arg(percent);
    return labels;
}

/// Collects the settings in image order.
class TableBuilder
{
public:
    // An entry's position here is the index that find(), at() and the JSON code keep for it.
    QVector<Setting> settings;

    void number(Control control, const QString& prefix, const QString& field, int offset,
                int minimum = 0, int maximum = 127)
    {
        add(control, prefix, field, offset, 1, minimum, maximum, Display::Number, {});
    }
    void note(Control control, const QString& prefix, int offset)
    {
        add(control, prefix, QStringLiteral("note"), offset, 1, 0, 127, Display::Note, {});
    }
    void channel(Control control, const QString& prefix, int offset)
    {
        number(control, prefix, QStringLiteral("channel"), offset, ChannelMinimum, ChannelMaximum);
    }
    // The maximum is the last label's position, so a value that accepts() lets through can index
    // the labels directly. Four labels allow 0 to 3.
    void choice(Control control, const QString& prefix, const QString& field, int offset,
                const QStringList& labels)
    {
        add(control, prefix, field, offset, 1, 0, labels.size() - 1, Display::Choice, labels);
    }
    void onOff(Control control, const QString& prefix, const QString& field, int offset)
    {
        add(control, prefix, field, offset, 1, 0, 1, Display::OnOff, {});
    }
    // The limits 0 to 127 hold for each of the three channel bytes, not for the packed value.
    void colour(Control control, const QString& prefix, int offset)
    {
        add(control, prefix, QStringLiteral("colour"), offset, 3, 0, 127, Display::Colour, {});
    }
    // The size of 2 is what makes read() and write() treat the bytes as nibbles, while the limits
    // apply to the combined number.
    void tempo(Control control, const QString& prefix, int offset)
    {
        add(control, prefix, QStringLiteral("tempo"), offset, 2, TempoMinimum, TempoMaximum,
            Display::Number, {});
    }

private:
    void add(Control control, const QString& prefix, const QString& field, int offset, int size,
             int minimum, int maximum, Display display, const QStringList& choices)
    {
        Setting setting;
        // Without a prefix the name is the field alone, so path() gives one part and the setting
        // belongs to no group.
        setting.name = prefix.isEmpty() ? field : prefix + Separator + field;
        setting.control = control;
        setting.field = field;
        setting.offset = offset;
        setting.size = size;
        setting.minimum = minimum;
        setting.maximum = maximum;
        setting.display = display;
        setting.choices = choices;
        settings.append(setting);
    }
};

// Turns a running index into a bank letter and a position counted from 1. With 8 controls per
// bank, index 12 gives 12 / 8 = 1, bank B, and 12 % 8 + 1 = 5. There are four letters, so the
// index must stay below four times perBank.
QString bankPrefix(int index, int perBank, const QString& control)
{
    return QStringLiteral("bank %1 / %2 %3")
        .arg(BankLetters.at(index / perBank), control)
        .arg(index % perBank + 1);
}

void addVelocity(TableBuilder& table)
{
    const QString prefix = QStringLiteral("velocity");
    table.choice(Control::Velocity, prefix, QStringLiteral("curve"), Layout::CurveOffset,
                 {QStringLiteral("fix"), QStringLiteral("log"), QStringLiteral("lin"),
                  QStringLiteral("exp")});
    table.number(Control::Velocity, prefix, QStringLiteral("fixed value"),
                 Layout::FixedVelocityOffset);
}

void addPads(TableBuilder& table)
{
    const QStringList types = {QStringLiteral("note"), QStringLiteral("cc"), QStringLiteral("pc")};
    for (int pad = 0; pad < Layout::PadCount; ++pad) {
        const QString prefix = bankPrefix(pad, Layout::PadsPerBank, QStringLiteral("pad"));
        const int record = Layout::padRecord(pad);
        table.choice(Control::Pad, prefix, QStringLiteral("type"), record + Layout::TypeByte,
                     types);
        table.note(Control::Pad, prefix, record + Layout::DataByte);
        table.channel(Control::Pad, prefix, record + 2);
        table.choice(Control::Pad, prefix, QStringLiteral("mode"), record + 3, ModeLabels);
        // One entry covers three bytes from here: red, then green, then blue.
        table.colour(Control::Pad, prefix, record + Layout::PadRedByte);
    }
}

// Knob and fader records begin alike: type, number, channel, the value range (for pitch bend
// its low 7 bits) and the high 7 bits of the pitch-bend range.
void addRange(TableBuilder& table, Control control, const QString& prefix, int record,
              const QStringList& types)
{
    table.choice(control, prefix, QStringLiteral("type"), record + Layout::TypeByte, types);
    table.number(control, prefix, QStringLiteral("number"), record + Layout::DataByte);
    table.channel(control, prefix, record + 2);
    table.number(control, prefix, QStringLiteral("minimum"), record + 3);
    table.number(control, prefix, QStringLiteral("maximum"), record + 4);
    // For pitch bend the two parts form a 14-bit number, msb * 128 + low: an msb of 64 with a low
    // part of 0 is 8192, the centre. Each byte is its own setting, and the table does not require
    // minimum to be below maximum.
    table.number(control, prefix, QStringLiteral("msb minimum"), record + 5);
    table.number(control, prefix, QStringLiteral("msb maximum"), record + 6);
}

void addKnobs(TableBuilder& table)
{
    const QStringList types = {QStringLiteral("cc"), QStringLiteral("channel pressure"),
                               QStringLiteral("pitch bend")};
    for (int knob = 0; knob < Layout::KnobCount; ++knob)
        addRange(table, Control::Knob,
                 bankPrefix(knob, Layout::KnobsPerBank, QStringLiteral("knob")),
                 Layout::knobRecord(knob), types);
}

void addFaders(TableBuilder& table)
{
    // These labels differ from the knobs' at position 1: the same stored byte means "pc" on a
    // fader and "channel pressure" on a knob.
    const QStringList types = {QStringLiteral("cc"), QStringLiteral("pc"),
                               QStringLiteral("pitch bend")};
    const QStringList buttonTypes = {QStringLiteral("cc"), QStringLiteral("pc")};
    for (int fader = 0; fader < Layout::FaderCount; ++fader) {
        const QString prefix = bankPrefix(fader, Layout::FadersPerBank, QStringLiteral("fader"));
        const int record = Layout::faderRecord(fader);
        addRange(table, Control::Fader, prefix, record, types);
        for (int button = 0; button < Layout::FaderButtonCount; ++button) {
            const QString buttonPrefix =
                prefix + Separator + QStringLiteral("button ") + FaderButtonLetters.at(button);
            // The button records lie one after another inside the fader's record, in the order M,
            // S, R, so R starts two button sizes after M.
            const int first = record + Layout::FaderButtonOffset + button * Layout::FaderButtonSize;
            table.choice(Control::FaderButton, buttonPrefix, QStringLiteral("type"), first,
                         buttonTypes);
            table.number(Control::FaderButton, buttonPrefix, QStringLiteral("number"), first + 1);
            table.channel(Control::FaderButton, buttonPrefix, first + 2);
            table.choice(Control::FaderButton, buttonPrefix, QStringLiteral("mode"), first + 3,
                         ModeLabels);
        }
    }
}

void addTransport(TableBuilder& table)
{
    const QStringList types = {QStringLiteral("cc"), QStringLiteral("mmc")};
    for (int button = 0; button < Layout::TransportCount; ++button) {
        const QString prefix = QStringLiteral("transport / ") + TransportNames.at(button);
        const int record = Layout::transportRecord(button);
        table.choice(Control::Transport, prefix, QStringLiteral("type"), record, types);
        table.number(Control::Transport, prefix, QStringLiteral("number"), record + 1);
        table.channel(Control::Transport, prefix, record + 2);
        table.choice(Control::Transport, prefix, QStringLiteral("mode"), record + 3, ModeLabels);
    }
}

void addSequencerAndNoteRepeat(TableBuilder& table)
{
    const QString sequencer = QStringLiteral("sequencer");
    table.tempo(Control::Sequencer, sequencer, Layout::SeqTempoOffset);
    table.onOff(Control::Sequencer, sequencer, QStringLiteral("rec marquee"),
                Layout::SeqTimeDivOffset);
    table.choice(Control::Sequencer, sequencer, QStringLiteral("swing"), Layout::SeqSwingOffset,
                 percentLabels({50, 55, 57, 59, 61, 64}));

    const QString noteRepeat = QStringLiteral("note repeat");
    table.tempo(Control::NoteRepeat, noteRepeat, Layout::NoteRepeatTempoOffset);
    table.choice(Control::NoteRepeat, noteRepeat, QStringLiteral("time division"),
                 Layout::NoteRepeatTimeDivOffset,
                 {QStringLiteral("1/4"), QStringLiteral("1/4T"), QStringLiteral("1/8"),
                  QStringLiteral("1/8T"), QStringLiteral("1/16"), QStringLiteral("1/16T"),
                  QStringLiteral("1/32"), QStringLiteral("1/32T")});
    // The first six labels match the sequencer's, so a stored 5 is "64%" in both; 6 to 9 are valid
    // only here.
    table.choice(Control::NoteRepeat, noteRepeat, QStringLiteral("swing"),
                 Layout::NoteRepeatSwingOffset,
                 percentLabels({50, 55, 57, 59, 61, 64, 67, 70, 73, 76}));
    table.choice(Control::NoteRepeat, noteRepeat, QStringLiteral("gate"),
                 Layout::NoteRepeatGateOffset, gateLabels());
    // No operation sets the last byte, but devices and presets carry it, so it has a name
    // too: a backup keeps it.
    table.number(Control::Reserved, QString(), QStringLiteral("reserved"), Layout::SettingsEnd - 1);
}

// The order of these calls is also the order in which a JSON document lists its settings and
// groups.
QVector<Setting> buildTable()
{
    TableBuilder table;
    addVelocity(table);
    addPads(table);
    addKnobs(table);
    addFaders(table);
    addTransport(table);
    addSequencerAndNoteRepeat(table);
    return table.settings;
}

int byteAt(const QByteArray& image, int offset)
{
    // Plain char may be signed; without the cast a byte of 0x80 or more would turn negative and
    // spoil the shifts in read().
    return uchar(image.at(offset));
}

} // namespace

// Undoes the joining in add(): "bank A / pad 1 / note" gives three parts, the last being the field
// and those before it the groups.
QStringList Setting::path() const
{
    return name.split(Separator);
}

bool Setting::accepts(int value) const
{
    if (display != Display::Colour)
        return value >= minimum && value <= maximum;
    // Each channel is tested alone, because a comparison of the packed value would miss a bad
    // lower byte: 0x00FF00 is below 0x7F7F7F, yet its green of 255 is refused.
    for (int shift : {16, 8, 0}) {
        const int channel = (value >> shift) & 0xFF;
        if (channel < minimum || channel > maximum)
            return false;
    }
    // Refuses bits above the three channels: 0x01000000 passes the loop with three zero channels
    // but is no colour.
    return (value >> 24) == 0;
}

QString Setting::rangeText() const
{
    switch (display) {
    case Display::Choice:
        return QStringLiteral("one of \"%1\"").arg(choices.join(QStringLiteral("\", \"")));
    case Display::OnOff:
        return QStringLiteral("true or false");
    case Display::Colour:
        return QStringLiteral("a colour \"#rrggbb\"");
    case Display::Number:
    case Display::Note:
        break;
    }
    return QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum);
}

// The static local is built once, even when several threads make the first call.
const QVector<Setting>& SettingNames::all()
{
    static const QVector<Setting> table = buildTable();
    return table;
}

// The name must match exactly, including case and separators; an unknown name gives a null
// pointer.
const Setting* SettingNames::find(const QString& name)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> names;
        for (int i = 0; i < all().size(); ++i)
            names.insert(all().at(i).name, i);
        return names;
    }();
    const auto found = byName.constFind(name);
    return found == byName.cend() ? nullptr : &all().at(found.value());
}

// Finds the setting that owns a byte, whichever of its bytes is asked for: the second nibble of a
// tempo leads to the same entry as the first. Bytes that belong to no setting keep -1 and give a
// null pointer, as do offsets outside the image.
const Setting* SettingNames::at(int offset)
{
    static const QVector<int> byOffset = [] {
        QVector<int> owners(Layout::ImageSize, -1);
        for (int i = 0; i < all().size(); ++i) {
            const Setting& setting = all().at(i);
            for (int byte = setting.offset; byte < setting.offset + setting.size; ++byte)
                owners[byte] = i;
        }
        return owners;
    }();
    if (offset < 0 || offset >= byOffset.size() || byOffset.at(offset) < 0)
        return nullptr;
    return &all().at(byOffset.at(offset));
}

int SettingNames::read(const QByteArray& image, const Setting& setting)
{
    // The check is absent from builds without assertions, so the caller must ensure the image is
    // long enough.
    Q_ASSERT(image.size() >= setting.offset + setting.size);
    const int first = byteAt(image, setting.offset);
    // Bytes 7 and 8 give 0x78, a tempo of 120. The masks drop the high nibbles, so 0x17 reads like
    // 0x07; PresetJson notices such bytes by writing the value back and comparing.
    if (setting.size == 2)
        return ((first & 15) << 4) | (byteAt(image, setting.offset + 1) & 15);
    if (setting.size == 3)
        return first << 16 | byteAt(image, setting.offset + 1) << 8 |
               byteAt(image, setting.offset + 2);
    return first;
}

void SettingNames::write(QByteArray& image, const Setting& setting, int value)
{
    Q_ASSERT(image.size() >= setting.offset + setting.size);
    // Bits that do not fit are cut off without notice: a tempo of 300 would be stored as 2 and 12
    // and read back as 44.
    if (setting.size == 2) {
        image[setting.offset] = char((value >> 4) & 15);
        image[setting.offset + 1] = char(value & 15);
    } else if (setting.size == 3) {
        image[setting.offset] = char(value >> 16);
        image[setting.offset + 1] = char(value >> 8);
        image[setting.offset + 2] = char(value);
    } else {
        image[setting.offset] = char(value);
    }
}

QString SettingNames::valueText(const Setting& setting, int value)
{
    // A switch or choice value without a text leaves the switch and is shown as its plain number,
    // so a stored 5 for an on/off setting reads "5".
    switch (setting.display) {
    case Display::Note:
        return QStringLiteral("%1 (%2)").arg(value).arg(noteName(value));
    case Display::OnOff:
        if (value == 0 || value == 1)
            return value ? QStringLiteral("on") : QStringLiteral("off");
        break;
    case Display::Colour:
        return colourText(value);
    case Display::Choice:
        if (value >= 0 && value < setting.choices.size())
            return setting.choices.at(value);
        break;
    case Display::Number:
        break;
    }
    return QString::number(value);
}

QString SettingNames::noteName(int note)
{
    static const char* const names[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};
    // The remainder of a negative number is negative and would index before the array.
    if (note < 0)
        return QString::number(note);
    // Octaves start at -1, so note 0 is "C-1", 60 is "C4" (60 / 12 - 1 = 4) and 127 is "G9".
    return QString::fromLatin1(names[note % 12]) + QString::number(note / 12 - 1);
}

QString SettingNames::colourText(int value)
{
    // Each stored 7-bit channel doubled, as two lower-case hex digits.
    static const char digits[] = "0123456789abcdef";
    // All seven characters start as '#'; the loop overwrites the last six and leaves the first.
    QString text(7, QLatin1Char('#'));
    int at = 1;
    for (const int shift : {16, 8, 0}) {
        // Doubling undoes the halving done when PresetJson reads a colour: 0x7F0040 becomes
        // "#fe0080", and full white is "#fefefe". The outer mask keeps the result to two digits,
        // so a channel byte of 0x80 gives "00" instead of an index past the digits.
        const int channel = ((value >> shift) & 0xFF) * 2 & 0xFF;
        text[at++] = QLatin1Char(digits[channel >> 4]);
        text[at++] = QLatin1Char(digits[channel & 0xF]);
    }
    return text;
}
