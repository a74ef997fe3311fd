/*
 * Holds the 1008-byte configuration image in memory and gives named access to its settings. The
 * accessors check the control's index, look a value-type key up in a table of byte positions and
 * read or write at the record's offset plus that position. Beside the image stands m_padBaseColor,
 * the pads' colours at full brightness: loading or choosing colours recomputes it, restoreState()
 * brings it back, and setLum() only reads it. Setters of one field report through changed(), which
 * calls the observers with a key; whole-image and bank operations finish their writes, emit
 * s_updateDate and then call changed() once.
 */
#include "model/DataManagement.h"

#include "model/ConfigImageLayout.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <limits>

using Layout = ConfigImageLayout;

namespace {

// A colour with channels from 0 to 255 as read from text; the image stores half of each. The
// default, black, is also the result for text that cannot be read.
struct Rgb8
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The value of one hexadecimal digit in either case, or -1. A character outside Latin-1 becomes 0
// in toLatin1() and so ends at -1 too.
int hexDigit(QChar character)
{
    const char latin = character.toLatin1();
    if (latin >= '0' && latin <= '9')
        return latin - '0';
    if (latin >= 'a' && latin <= 'f')
        return latin - 'a' + 10;
    if (latin >= 'A' && latin <= 'F')
        return latin - 'A' + 10;
    return -1;
}

// -1 when one of the digits is none.
int hexNumber(const QString& text, int from, int digits)
{
    int number = 0;
    // The text must reach to from + digits, because at() needs a valid position; rgbOfText()
    // derives both numbers from the length it has just checked.
    for (int i = from; i < from + digits; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

// A 16-bit channel in 8 bits, rounded as Qt's colours round it.
int eightBits(int sixteenBits)
{
    // 65535 gives (65535 + 128 - 256) >> 8 = 255, where a plain rounding shift, 65663 >> 8, would
    // give 256 and leave the 8-bit range.
    return (sixteenBits + 128 - ((sixteenBits + 128) >> 8)) >> 8;
}

// The hexadecimal colour texts Qt's colours read: #rgb, #rrggbb, #aarrggbb (the scene's
// colours as text), #rrrgggbbb and #rrrrggggbbbb. Anything else is black, as a colour Qt
// cannot read comes out black.
Rgb8 rgbOfText(const QString& text)
{
    if (!text.startsWith(QLatin1Char('#')))
        return {};
    const int length = text.size() - 1;
    int digits = 0;
    int first = 1;
    // The number of digits alone picks the form, and the three channels share them equally: 6
    // digits are 2 per channel, 12 are 4. Eight digits are the form with alpha, whose two digits
    // are dropped but must still be hexadecimal, or the whole text counts as black.
    if (length == 3 || length == 6 || length == 9 || length == 12) {
        digits = length / 3;
    } else if (length == 8 && hexNumber(text, 1, 2) >= 0) {
        digits = 2;
        first = 3; // after the alpha, which the image has no room for
    } else {
        return {};
    }
    int channels[3];
    for (int channel = 0; channel < 3; ++channel) {
        const int value = hexNumber(text, first + channel * digits, digits);
        if (value < 0)
            return {};
        // The short forms are stretched to the full range by repeating digits: f becomes 15 * 17 =
        // 255, and fff becomes ffff before it is rounded to 255.
        if (digits == 1)
            channels[channel] = value * 17;
        else if (digits == 2)
            channels[channel] = value;
        else if (digits == 3)
            channels[channel] = eightBits((value << 4) | (value >> 8));
        else
            channels[channel] = eightBits(value);
    }
    return {channels[0], channels[1], channels[2]};
}

/// A value-type key and the byte of the record it names.
struct FieldKey
{
    const char* key;
    int byte;
};

// The setters try their keys in the order of these tables; the first match wins.
constexpr FieldKey PadIntKeys[] = {{"padtype", 0}, {"padData", 1}, {"padCh", 2}, {"padMode", 3}};
// Used for reading by getPadInfo(); findKey() is not given this table, so the setters do not know
// these keys.
constexpr FieldKey PadColorKeys[] = {{"padR", 4}, {"padG", 5}, {"padB", 6}};

// Bytes 3 and 4 are the lower and upper LSB bound, 5 and 6 the same for the MSB, so each Max key
// names the higher byte of its pair although it is listed first.
constexpr FieldKey KnobKeys[] = {{"bqmType", 0},   {"bqmData", 1},   {"bqmCh", 2},
                                 {"bqmLsbMax", 4}, {"bqmLsbMin", 3}, {"bqmMsbMax", 6},
                                 {"bqmMsbMin", 5}};

// Bytes 7 to 18 are three buttons of four bytes each. A key of button n lies at 7 + 4 * n, plus 0
// for Behavior, 1 for Data, 2 for Channel and 3 for Mode, so clipperAtData2 is 7 + 8 + 1 = 16. The
// defaults put CC into the Behavior byte and toggle into the Mode byte.
constexpr FieldKey FaderKeys[] = {
    {"clipperType", 0},        {"clipperData", 1},        {"clipperCh", 2},
    {"clipperLsbMax", 4},      {"clipperLsbMin", 3},      {"clipperMsbMax", 6},
    {"clipperMsbMin", 5},      {"clipperAtMode0", 10},    {"clipperAtData0", 8},
    {"clipperAtChannel0", 9},  {"clipperAtBehavior0", 7}, {"clipperAtMode1", 14},
    {"clipperAtData1", 12},    {"clipperAtChannel1", 13}, {"clipperAtBehavior1", 11},
    {"clipperAtMode2", 18},    {"clipperAtData2", 16},    {"clipperAtChannel2", 17},
    {"clipperAtBehavior2", 15}};

constexpr FieldKey TransportKeys[] = {{"wbtype", 0}, {"wbData", 1}, {"wbCh", 2}, {"wbMode", 3}};

/// A field of the sequencer block (or the two velocity bytes) as the getter and the setter
/// name it; the tempos are nibble pairs.
struct SequencerKey
{
    const char* getterKey;
    const char* setterKey;
    int offset;
    bool isTempo;
};

// The first seven entries spell getter and setter key with a different first letter, and the
// comparison is case-sensitive, so one cannot stand in for the other. The offset of a tempo is
// that of its high nibble; the low one follows it.
constexpr SequencerKey SequencerKeys[] = {
    {"seqTempo", "SeqTempo", Layout::SeqTempoOffset, true},
    {"seqTimeDiv", "SeqTimeDiv", Layout::SeqTimeDivOffset, false},
    {"seqSwing", "SeqSwing", Layout::SeqSwingOffset, false},
    {"noteRepeatTempo", "NoteRepeatTempo", Layout::NoteRepeatTempoOffset, true},
    {"noteRepeatTimeDiv", "NoteRepeatTimeDiv", Layout::NoteRepeatTimeDivOffset, false},
    {"noteRepeatSwing", "NoteRepeatSwing", Layout::NoteRepeatSwingOffset, false},
    {"noteRepeatGate", "NoteRepeatGate", Layout::NoteRepeatGateOffset, false},
    {"curveType", "curveType", Layout::CurveOffset, false},
    {"uniStreng", "uniStreng", Layout::FixedVelocityOffset, false}};

// Indexes are compared unsigned, so a negative index is out of range as well.
bool inRange(int index, int count)
{
    return uint(index) < uint(count);
}

bool bankInRange(int bank)
{
    return bank >= 1 && bank <= Layout::BankCount;
}

// Searches the table from its start, with the size taken from the array type. The result points
// into the table itself, which lives as long as the program; null means that the key is not in it.
template <size_t N> const FieldKey* findKey(const FieldKey (&keys)[N], const QString& valueType)
{
    for (const FieldKey& field : keys) {
        if (valueType == QLatin1String(field.key))
            return &field;
    }
    return nullptr;
}

int padTypeCode(const QString& mode)
{
    if (mode == QLatin1String("cc"))
        return 1;
    if (mode == QLatin1String("pc"))
        return 2;
    return 0; // "note" and anything unknown
}

// Knobs and faders share these codes. They are not the pads' codes, where 1 stands for "cc" and 2
// for "pc", so the two functions cannot be merged.
int rangeTypeCode(const QString& mode)
{
    if (mode == QLatin1String("chn"))
        return 1;
    if (mode == QLatin1String("pitch"))
        return 2;
    return 0; // "cc" and anything unknown
}

// float to int truncating toward zero, without the undefined conversion of values the int
// cannot hold (a brightness far outside 0 to 1, or not a number).
int truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float the largest int rounds up to 2147483648, which no int can hold, so equality has
    // to be caught here as well.
    if (value >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// Builds the key that observers receive, for example "pad/5/padData": the kind of control, the
// index as the caller counts it, and the value type.
QString fieldKey(const char* control, int index, const QString& valueType)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(control)).arg(index).arg(valueType);
}

} // namespace

// The image has its full size from the start because the accessors use fixed offsets into it.
// Until something is loaded, all settings bytes are 0 between the header and the end byte.
DataManagement::DataManagement(QObject* parent) : QObject(parent), m_image(Layout::ImageSize, '\0')
{
    Layout::writeFrame(m_image);
}

DataManagement::Color DataManagement::padBaseColor(int index) const
{
    if (!inRange(index, Layout::PadCount))
        return Color{};
    return m_padBaseColor[size_t(index)];
}

// Scales a colour so that its largest channel reaches full level: 64, 32, 0 has the scale 127 / 64
// = 1.984375 and becomes 127, 63, 0, with 63.5 truncated. Black has no hue to scale and would
// divide by zero, so it is taken as 1, 1, 1 and becomes white; setLum() therefore turns a black
// pad grey.
DataManagement::Color DataManagement::normalizeColor(qint8 red, qint8 green, qint8 blue)
{
    int r = red, g = green, b = blue;
    int largest = std::max({r, g, b});
    if (largest < 1) {
        r = g = b = 1;
        largest = 1;
    }
    // The scale is rounded to single precision before the product, which is why a few
    // values end at 126 instead of 127.
    const float scale = float(127.0 / largest);
    auto scaled = [scale](int channel) {
        return qint8(truncateToInt(float(channel) * scale));
    };
    return Color{scaled(r), scaled(g), scaled(b)};
}

// ---- Whole image ----------------------------------------------------------------------------

void DataManagement::initDefaultData()
{
    // Header and end byte keep what they held. The base colours are brought up to date before
    // anyone is told, so that a slot or observer finds both in step.
    Layout::writeDefaults(m_image);
    recomputeAllBaseColors();
    emit s_updateDate();
    changed(QString());
}

void DataManagement::restoreState(const State& state)
{
    // An image of another size would break the fixed offsets, so it is ignored without a signal.
    // The base colours come from the state because a dimmed image cannot give them back: 127, 63,
    // 0 at a brightness of 0.01 is stored as 1, 0, 0, which would normalize to pure red.
    if (state.image.size() != Layout::ImageSize)
        return;
    m_image = state.image;
    m_padBaseColor = state.baseColors;
    emit s_updateDate();
    changed(QString());
}

void DataManagement::loadDeviceData(const char* data, int length)
{
    // Cleared first, so that bytes a short reply does not bring read 0 instead of keeping the old
    // configuration.
    m_image.fill('\0');
    // The reply's last byte is its end byte F7 and is left out; the image never takes more
    // than 1007 bytes, whatever length the caller passes.
    const int count = data ? std::clamp(length - 1, 0, Layout::ImageSize - 1) : 0;
    // A reply of 1008 bytes brings 1007, its header included, so the image's first bytes become
    // the reply's and offset 1007 stays 0. Null data or a length below 2 copies nothing.
    std::copy(data, data + count, m_image.data());
    recomputeAllBaseColors();
    emit s_updateDate();
    changed(QString());
}

void DataManagement::loadPresetData(QByteArray record)
{
    // The settings in a preset record start at offset 10, three bytes later than in the image, so
    // record byte 10 lands at image offset 7. Header and end byte of the image stay 0 after the
    // clearing below.
    constexpr int RecordSettingsOffset = Layout::SettingsBegin + 3;
    m_image.fill('\0');
    // A record of 1010 bytes brings all 1000 settings bytes. A shorter one leaves the rest at 0,
    // and what goes beyond them in a longer one is not copied.
    const int available = std::max(0, record.size() - RecordSettingsOffset);
    const int count = std::min(available, Layout::SettingsSize);
    const char* settings = record.constData() + RecordSettingsOffset;
    std::copy(settings, settings + count, m_image.data() + Layout::SettingsBegin);
    recomputeAllBaseColors();
    emit s_updateDate();
    changed(QString());
}

void DataManagement::setVerInfo(const char* data, int length)
{
    // Clearing first makes numbers that a short input lacks read 0; null data resets them all.
    m_verInfo.fill(0);
    const int count = data ? std::clamp(length, 0, int(m_verInfo.size())) : 0;
    for (int i = 0; i < count; ++i)
        m_verInfo[size_t(i)] = qint8(data[i]);
}

QVariantList DataManagement::getVerInfo()
{
    return {int(m_verInfo[0]), int(m_verInfo[1]), int(m_verInfo[2])};
}

// ---- Pads -----------------------------------------------------------------------------------

QVariantMap DataManagement::getPadInfo(int index)
{
    // The caller can tell a bad index from a pad whose bytes are all 0, because the map comes back
    // empty instead of filled with zeros.
    if (!inRange(index, Layout::PadCount)) {
        qDebug() << "getPadInfo: pad index cross the border" << index;
        return {};
    }
    const int record = Layout::padRecord(index);
    QVariantMap info;
    for (const FieldKey& field : PadIntKeys)
        info.insert(QLatin1String(field.key), readSigned(record + field.byte));
    for (const FieldKey& field : PadColorKeys)
        info.insert(QLatin1String(field.key), readSigned(record + field.byte));
    return info;
}

void DataManagement::setPadInfo(int index, QString valueType, int value)
{
    if (!inRange(index, Layout::PadCount)) {
        qDebug() << "setPadInfo: pad index cross the border" << index;
        return;
    }
    // The colour bytes are not writable here: a colour changes through "padRGB" only, so
    // that the full-brightness colour follows it.
    if (const FieldKey* field = findKey(PadIntKeys, valueType))
        writeLow8(Layout::padRecord(index) + field->byte, value);
    // Reached for an unknown key too: nothing has been written then, but the observers still run.
    changed(fieldKey("pad", index, valueType));
    qDebug() << "setPadInfo1 "
             << "index:" << index << valueType << value;
}

// The overload for text values knows "padRGB" alone. Another key, or an index out of range, leaves
// the image as it is and is just logged.
void DataManagement::setPadInfo(int index, QString valueType, QString value)
{
    if (inRange(index, Layout::PadCount) && valueType == QLatin1String("padRGB")) {
        writeColor(index, value);
        changed(fieldKey("pad", index, valueType));
    }
    qDebug() << "setPadInfo2 "
             << "index:" << index << valueType << value;
}

// The text #ff8000 reads as 255, 128, 0 and is stored as 127, 64, 0. Callers check the pad index
// beforehand and report the change afterwards, which lets a whole bank be coloured with one
// report.
void DataManagement::writeColor(int pad, const QString& colorText)
{
    const Rgb8 color = rgbOfText(colorText);
    // The image keeps 7-bit channels: half of the 8-bit value.
    char* rgb = m_image.data() + Layout::padRecord(pad) + Layout::PadRedByte;
    rgb[0] = char(color.red / 2);
    rgb[1] = char(color.green / 2);
    rgb[2] = char(color.blue / 2);
    recomputeBaseColor(pad);
}

void DataManagement::recomputeAllBaseColors()
{
    for (int pad = 0; pad < Layout::PadCount; ++pad)
        recomputeBaseColor(pad);
}

// Works from the stored bytes, so whatever brightness a loaded or chosen colour has is lifted to
// full level: a pad stored as 64, 32, 0 gets the base 127, 63, 0, and setLum() with 1 then makes
// it brighter than it was.
void DataManagement::recomputeBaseColor(int pad)
{
    const char* rgb = m_image.constData() + Layout::padRecord(pad) + Layout::PadRedByte;
    m_padBaseColor[size_t(pad)] = normalizeColor(qint8(rgb[0]), qint8(rgb[1]), qint8(rgb[2]));
}

// ---- Knobs and faders -----------------------------------------------------------------------

QVariantMap DataManagement::getBQMInfo(int index)
{
    if (!inRange(index, Layout::KnobCount)) {
        qDebug() << "getBQMInfo: pad index cross the border" << index;
        return {};
    }
    QVariantMap info;
    for (const FieldKey& field : KnobKeys)
        info.insert(QLatin1String(field.key), readSigned(Layout::knobRecord(index) + field.byte));
    return info;
}

void DataManagement::setBQMInfo(int index, QString valueType, int value)
{
    if (!inRange(index, Layout::KnobCount)) {
        qDebug() << "setBQMInfo: pad index cross the border" << index;
        return;
    }
    if (const FieldKey* field = findKey(KnobKeys, valueType))
        writeLow8(Layout::knobRecord(index) + field->byte, value);
    changed(fieldKey("knob", index, valueType));
}

QVariantMap DataManagement::getClipperInfo(int index)
{
    if (!inRange(index, Layout::FaderCount)) {
        qDebug() << "ClipperData: pad index cross the border" << index;
        return {};
    }
    QVariantMap info;
    for (const FieldKey& field : FaderKeys)
        info.insert(QLatin1String(field.key), readSigned(Layout::faderRecord(index) + field.byte));
    return info;
}

void DataManagement::setClipperInfo(int index, QString valueType, int value)
{
    // Tested before the lookup, since a record offset from a bad index would point into another
    // region or past the image.
    if (!inRange(index, Layout::FaderCount))
        return;
    if (const FieldKey* field = findKey(FaderKeys, valueType))
        writeLow8(Layout::faderRecord(index) + field->byte, value);
    changed(fieldKey("fader", index, valueType));
}

// ---- Transport, sequencer and velocity ------------------------------------------------------

QVariantMap DataManagement::getWalkingBeltInfo(int index)
{
    if (!inRange(index, Layout::TransportCount))
        return {};
    QVariantMap info;
    for (const FieldKey& field : TransportKeys)
        info.insert(QLatin1String(field.key),
                    readSigned(Layout::transportRecord(index) + field.byte));
    return info;
}

void DataManagement::setWalkingBeltInfo(int index, QString valueType, int value)
{
    if (inRange(index, Layout::TransportCount)) {
        if (const FieldKey* field = findKey(TransportKeys, valueType))
            writeLow8(Layout::transportRecord(index) + field->byte, value);
        changed(fieldKey("transport", index, valueType));
    }
    qDebug() << "setWalkingBeltInfo "
             << "index:" << index << valueType << value;
}

QVariantMap DataManagement::getWalkingSequencerInfo()
{
    QVariantMap info;
    for (const SequencerKey& field : SequencerKeys) {
        // A tempo is joined from its two bytes and lies between 0 and 255; the other fields are
        // single bytes read as signed.
        const int value = field.isTempo ? readTempo(field.offset) : readSigned(field.offset);
        info.insert(QLatin1String(field.getterKey), value);
    }
    return info;
}

void DataManagement::setWalkingSequencer(QString mode, int value)
{
    // The setter spelling selects the field: "SeqTempo" is found, "seqTempo" is not. An unknown
    // key runs through the loop without a write and, unlike in the pad setter, without a report.
    for (const SequencerKey& field : SequencerKeys) {
        if (mode != QLatin1String(field.setterKey))
            continue;
        if (field.isTempo)
            writeTempo(field.offset, value);
        else
            writeLow8(field.offset, value);
        changed(fieldKey("sequencer", 0, mode));
        return;
    }
}

void DataManagement::setCurveInten(QString valueType, int value)
{
    // These are the bytes that setWalkingSequencer() reaches as "curveType" and "uniStreng". An
    // observer has to know both names, since the same byte is reported as "velocity/0/curve" from
    // here and as "sequencer/0/curveType" from there.
    if (valueType == QLatin1String("curve"))
        writeLow8(Layout::CurveOffset, value);
    else if (valueType == QLatin1String("intensity"))
        writeLow8(Layout::FixedVelocityOffset, value);
    changed(fieldKey("velocity", 0, valueType));
    qDebug() << "setCurveInten "
             << "valueType:" << valueType << "value" << value;
}

// ---- Nibble pairs ---------------------------------------------------------------------------

void DataManagement::splitChar(char input, char& highNibble, char& lowNibble)
{
    // Made unsigned before the shift: where char is signed, hexadecimal F0 would be negative and
    // give -1 instead of 15. Hexadecimal 78 splits into 7 and 8, which combineNibbles() joins
    // again.
    highNibble = char(uchar(input) >> 4);
    lowNibble = char(input & 15);
}

uchar DataManagement::combineNibbles(char highNibble, char lowNibble)
{
    // The high nibble is not masked: its upper bits fall out with the final AND.
    return uchar(((uint(uchar(highNibble)) << 4) | uint(lowNibble & 15)) & 255);
}

// ---- Batch editing --------------------------------------------------------------------------

void DataManagement::setPadBatch(int bank, QString mode, bool isDes, QString valueType, int value)
{
    // Banks count from 1, while the controls' indexes count from 0. fillBank() relies on this
    // check, as it turns the bank into indexes without testing it again.
    if (!bankInRange(bank)) {
        qDebug() << "setPadBatch: bank out of range" << bank;
        return;
    }
    fillBank(Control::Pad, bank, padTypeCode(mode), isDes, valueType, value);
}

void DataManagement::setBQMBatch(int bank, QString mode, bool isDes, QString valueType, int value)
{
    if (!bankInRange(bank)) {
        qDebug() << "setBQMBatch: bank out of range" << bank;
        return;
    }
    fillBank(Control::Knob, bank, rangeTypeCode(mode), isDes, valueType, value);
}

void DataManagement::setClipperBatch(int bank, QString mode, bool isDes, QString valueType,
                                     int value)
{
    if (!bankInRange(bank)) {
        qDebug() << "setClipperBatch: bank out of range" << bank;
        return;
    }
    fillBank(Control::Fader, bank, rangeTypeCode(mode), isDes, valueType, value);
}

// Gives every control of one bank the same type and then one more value. With the control's data
// key the values run on from the first control: counting up from 120 gives 16 pads 120 to 127 and
// then 127 for the rest, counting down from 5 gives 5, 4, 3, 2, 1, 0 and then 0. With another key
// each control gets the same value through its ordinary setter.
void DataManagement::fillBank(Control control, int bank, int typeCode, bool isDes,
                              const QString& valueType, int value)
{
    int perBank = Layout::PadsPerBank;
    const char* dataKey = "padData";
    int (*recordOf)(int) = &Layout::padRecord;
    if (control == Control::Knob) {
        perBank = Layout::KnobsPerBank;
        dataKey = "bqmData";
        recordOf = &Layout::knobRecord;
    } else if (control == Control::Fader) {
        perBank = Layout::FadersPerBank;
        dataKey = "clipperData";
        recordOf = &Layout::faderRecord;
    }
    const bool isDataKey = valueType == QLatin1String(dataKey);
    // Bank 2 of the knobs starts at (2 - 1) * 8 = 8 and covers the indexes 8 to 15.
    const int first = (bank - 1) * perBank;
    // The batch is one change, reported once at its end, not one per control it fills.
    m_inBatch = true;
    for (int position = 0; position < perBank; ++position) {
        const int index = first + position;
        // The type goes first, so a call with the type key itself ends with that value.
        writeLow8(recordOf(index) + Layout::TypeByte, typeCode);
        if (isDataKey) {
            // 64-bit arithmetic: the value is unchecked and may sit at the ends of int.
            const qint64 number = isDes ? std::max<qint64>(qint64(value) - position, 0)
                                        : std::min<qint64>(qint64(value) + position, 127);
            writeLow8(recordOf(index) + Layout::DataByte, int(number & 255));
        } else if (control == Control::Pad) {
            // The setters called here end in changed(), which returns at once while m_inBatch is
            // set.
            setPadInfo(index, valueType, value);
        } else if (control == Control::Knob) {
            setBQMInfo(index, valueType, value);
        } else {
            setClipperInfo(index, valueType, value);
        }
    }
    // Cleared before the report below, which changed() would otherwise swallow as well.
    m_inBatch = false;
    emit s_updateDate();
    changed(QString());
}

void DataManagement::setPadBatchColor(int bank, QString color)
{
    if (!bankInRange(bank)) {
        qDebug() << "setPadBatchColor: bank out of range" << bank;
        return;
    }
    // No batch flag is needed for this loop, because writeColor() reports nothing itself.
    const int first = (bank - 1) * Layout::PadsPerBank;
    for (int pad = first; pad < first + Layout::PadsPerBank; ++pad)
        writeColor(pad, color);
    qDebug() << "setPadBatchColor "
             << "bank:" << bank << "color" << color;
    emit s_updateDate();
    changed(QString());
}

void DataManagement::setLum(int bank, float value)
{
    if (!bankInRange(bank)) {
        qDebug() << "setLum: bank out of range" << bank;
        return;
    }
    // Scales the full-brightness colour, never the current one, so that a dark setting
    // does not lose the hue.
    const int first = (bank - 1) * Layout::PadsPerBank;
    for (int pad = first; pad < first + Layout::PadsPerBank; ++pad) {
        const Color& base = m_padBaseColor[size_t(pad)];
        const int rgb = Layout::padRecord(pad) + Layout::PadRedByte;
        // With the base 127, 63, 0 and a value of 0.5 the bytes become 63, 31, 0. The base is left
        // alone, so a later value of 1 brings 127, 63, 0 back, even after a value of 0.
        for (int channel = 0; channel < 3; ++channel)
            writeLow8(rgb + channel, truncateToInt(float(base[size_t(channel)]) * value));
    }
    qDebug() << "setLum "
             << "bank:" << bank << "value" << value;
    emit s_updateDate();
    // The index in this key is the bank, counted from 1, and the last part is empty:
    // "luminance/2/".
    changed(fieldKey("luminance", bank, QString()));
}

// ---- Settings named by value-type keys ------------------------------------------------------

const SettingNames::Setting* DataManagement::settingOf(const QString& valueType)
{
    // The first control of each kind stands for all of them.
    if (const FieldKey* field = findKey(PadIntKeys, valueType))
        return SettingNames::at(Layout::padRecord(0) + field->byte);
    // Not in the integer keys, as it covers three bytes; the red byte, the first of them, stands
    // for the colour.
    if (valueType == QLatin1String("padRGB"))
        return SettingNames::at(Layout::padRecord(0) + Layout::PadRedByte);
    // The order of these lookups does not matter, because no key occurs in two of the tables.
    if (const FieldKey* field = findKey(KnobKeys, valueType))
        return SettingNames::at(Layout::knobRecord(0) + field->byte);
    if (const FieldKey* field = findKey(FaderKeys, valueType))
        return SettingNames::at(Layout::faderRecord(0) + field->byte);
    if (const FieldKey* field = findKey(TransportKeys, valueType))
        return SettingNames::at(Layout::transportRecord(0) + field->byte);
    for (const SequencerKey& field : SequencerKeys) {
        if (valueType == QLatin1String(field.setterKey))
            return SettingNames::at(field.offset);
    }
    // Null also for keys that only a getter uses, such as "padR" or "seqTempo", and for "curve"
    // and "intensity" of setCurveInten().
    return nullptr;
}

// ---- Byte access ----------------------------------------------------------------------------

int DataManagement::readSigned(int offset) const
{
    // Data bytes from 0 to 127 come out unchanged, while a byte from 80 to FF comes out negative,
    // FF as -1, whether or not the platform's char is signed.
    return int(qint8(m_image.at(offset)));
}

// Both bytes are masked to their low four bits, so stray upper bits cannot spill into the other
// nibble: 07 08 gives 7 * 16 + 8 = 120.
int DataManagement::readTempo(int offset) const
{
    const int high = uchar(m_image.at(offset)) & 15;
    const int low = uchar(m_image.at(offset + 1)) & 15;
    return (high << 4) | low;
}

// Keeps the low 8 bits and checks no range: 300 is stored as 44, and -1 as FF, which readSigned()
// returns as -1 again. Keeping a setting within 0 to 127 is up to the caller.
void DataManagement::writeLow8(int offset, int value)
{
    m_image[offset] = char(value & 255);
}

// A tempo of 120 is hexadecimal 78 and is stored as 7 and 8. The pair holds no more than 255; 300
// loses its upper bits and is stored as 2 and 12, which reads back as 44.
void DataManagement::writeTempo(int offset, int value)
{
    const int low8 = value & 255;
    m_image[offset] = char(low8 >> 4);
    m_image[offset + 1] = char(low8 & 15);
}

// An owner has one observer at a time: registering again replaces the earlier one and moves it to
// the end of the calling order.
void DataManagement::addChangeObserver(const void* owner, ChangeObserver observer)
{
    removeChangeObserver(owner);
    m_changeObservers.emplace_back(owner, std::move(observer));
}

// The owner is compared as an address and not dereferenced. An owner that was not registered
// changes nothing.
void DataManagement::removeChangeObserver(const void* owner)
{
    m_changeObservers.erase(
        std::remove_if(m_changeObservers.begin(), m_changeObservers.end(),
                       [owner](const auto& entry) { return entry.first == owner; }),
        m_changeObservers.end());
}

void DataManagement::changed(const QString& fieldKey)
{
    if (m_inBatch)
        return;
    // A copy: an observer may add or remove observers while it runs.
    const auto observers = m_changeObservers;
    // Because the copy is walked, an observer removed by an earlier one is still called in this
    // round, and one added now is first called at the next change.
    for (const auto& entry : observers)
        entry.second(fieldKey);
}
