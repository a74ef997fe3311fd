/*
 * Checks the table of named settings against the 1008-byte device image from three sides. The
 * first tests walk the table itself for gaps, overlaps and lookups. The next ones call the
 * DataManagement setters, compare the image before and after, and look up the name of each byte
 * that changed. The last ones compare offsets, ranges and texts with values worked out by hand. Qt
 * Test runs each function ending in _data first to fill the rows its namesake fetches, and the
 * setter tests start from fresh default data, so no state passes between rows.
 */
#include "model/DataManagement.h"
#include "model/SettingNames.h"
#include "support/MessageCapture.h"

#include <QtTest>
#include <functional>

using Setting = SettingNames::Setting;
using Display = SettingNames::Display;

Q_DECLARE_METATYPE(Display)

namespace {

// The position is the zero-based bank number, in image order: pads 0 to 15 are in A, 16 to 31 in
// B.
const QStringList Banks = {"A", "B", "C", "D"};
const QStringList FaderButtons = {"M", "S", "R"};
const QStringList TransportButtons = {"start", "stop", "record"};

/// Which single-control operation of DataManagement a row drives.
enum class Setter
{
    Pad,
    PadColour,
    Knob,
    Fader,
    Transport,
    Sequencer
};

// Ties a setter's index to the names in the table: indexes run from 0 to count - 1, and prefix
// turns one into the part of the name that comes before the field.
struct SetterCase
{
    Setter setter;
    int count;
    std::function<QString(int index)> prefix;
};

SetterCase setterCase(Setter setter)
{
    // Turns a flat index into bank and number. For pads, index 20 gives 20 / 16 = 1, so bank B,
    // and 20 % 16 + 1 = 5: "bank B / pad 5". The inner lambda copies control and perBank because
    // it is called after setterCase() has returned.
    auto inBank = [](const char* control, int perBank) {
        return [control, perBank](int index) {
            return QString("bank %1 / %2 %3")
                .arg(Banks.at(index / perBank), control)
                .arg(index % perBank + 1);
        };
    };
    switch (setter) {
    case Setter::Pad:
    case Setter::PadColour:
        return {setter, 64, inBank("pad", 16)};
    case Setter::Knob:
        return {setter, 32, inBank("knob", 8)};
    case Setter::Fader:
        return {setter, 16, inBank("fader", 4)};
    case Setter::Transport:
        return {setter, 3, [](int index) {
                    return "transport / " + TransportButtons.at(index);
                }};
    case Setter::Sequencer:
        break;
    }
    return {setter, 1, [](int) {
                return QString();
            }};
}

/// A value whose stored byte (or both nibbles of a tempo) differs from what is stored now.
int differentValue(int current, bool isTempo)
{
    // The XOR flips the lowest bit of each nibble, so both tempo bytes change: 120 is 0x78 and
    // becomes 0x69, which is 105. Other values step by one and wrap in 7 bits, so 127 becomes 0.
    // The mask applies to the second branch only.
    return isTempo ? (current ^ 0x11) : (current + 1) & 0x7F;
}

/// Drives one setter with one key and a new value; the image before and after.
QPair<QByteArray, QByteArray> drive(Setter setter, int index, const QString& key,
                                    const QString& getterKey)
{
    DataManagement data;
    data.initDefaultData();
    const QByteArray before = data.imageData();
    switch (setter) {
    case Setter::Pad:
        data.setPadInfo(index, key, differentValue(data.getPadInfo(index)[key].toInt(), false));
        break;
    case Setter::PadColour:
        // The test needs at least one byte to change, so this colour must differ from the default
        // of every pad.
        data.setPadInfo(index, key, QString("#102030"));
        break;
    case Setter::Knob:
        data.setBQMInfo(index, key, differentValue(data.getBQMInfo(index)[key].toInt(), false));
        break;
    case Setter::Fader:
        data.setClipperInfo(index, key,
                            differentValue(data.getClipperInfo(index)[key].toInt(), false));
        break;
    case Setter::Transport:
        data.setWalkingBeltInfo(index, key,
                                differentValue(data.getWalkingBeltInfo(index)[key].toInt(), false));
        break;
    case Setter::Sequencer: {
        // The sequencer getter spells its keys differently from the setter, for example seqTempo
        // for SeqTempo, so the current value has to be read with getterKey.
        const int current = data.getWalkingSequencerInfo()[getterKey].toInt();
        data.setWalkingSequencer(key, differentValue(current, getterKey.endsWith("Tempo")));
        break;
    }
    }
    return {before, data.imageData()};
}

// Gives offsets in rising order, and an empty list for equal images. The loop runs to the length
// of before, so after must be at least as long.
QList<int> changedOffsets(const QByteArray& before, const QByteArray& after)
{
    QList<int> offsets;
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.at(i))
            offsets << i;
    }
    return offsets;
}

} // namespace

class tst_SettingNames : public QObject
{
    Q_OBJECT
private slots:
    void everySettingsByteHasExactlyOneName();
    void namesAreUniqueAndFindable();
    void setterWritesTheNamedSetting_data();
    void setterWritesTheNamedSetting();
    void keysNoSetterTakesNameNoSetting();
    void batchOperationsWriteOnlyNamedSettings_data();
    void batchOperationsWriteOnlyNamedSettings();
    void layoutCheckedByHand_data();
    void layoutCheckedByHand();
    void valueTexts_data();
    void valueTexts();
    void tempoIsANibblePair();
};

void tst_SettingNames::everySettingsByteHasExactlyOneName()
{
    QVector<int> owners(1008, 0);
    for (const Setting& setting : SettingNames::all()) {
        for (int byte = setting.offset; byte < setting.offset + setting.size; ++byte) {
            QVERIFY2(byte >= 0 && byte < owners.size(), qPrintable(setting.name));
            ++owners[byte];
        }
    }
    for (int byte = 0; byte < owners.size(); ++byte) {
        // Bytes 0 to 6 are the header and 1007 is the end byte, so they must have no name. The
        // 1000 bytes between need exactly one, which rules out both gaps and overlaps.
        const bool isSettingsByte = byte >= 7 && byte <= 1006;
        QVERIFY2(owners.at(byte) == (isSettingsByte ? 1 : 0),
                 qPrintable(QString("byte %1 has %2 names").arg(byte).arg(owners.at(byte))));
    }
}

void tst_SettingNames::namesAreUniqueAndFindable()
{
    for (const Setting& setting : SettingNames::all()) {
        // Compares addresses, not contents. If two settings shared a name, find() could return
        // only one of them and the other would fail here. It also means all(), find() and at()
        // must hand out the same objects.
        QCOMPARE(SettingNames::find(setting.name), &setting);
        QCOMPARE(setting.path().last(), setting.field);
        for (int byte = setting.offset; byte < setting.offset + setting.size; ++byte)
            QCOMPARE(SettingNames::at(byte), &setting);
    }
    QVERIFY(!SettingNames::find("bank E / pad 1 / note"));
    QVERIFY(!SettingNames::at(6));
    QVERIFY(!SettingNames::at(1007));
}

void tst_SettingNames::setterWritesTheNamedSetting_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("getterKey");
    QTest::addColumn<QString>("field");

    // An empty getterKey means that the getter uses the setter's key. The key is also the row
    // name, so a failure shows which key broke.
    auto add = [](Setter setter, const char* key, const char* field, const char* getterKey = "") {
        QTest::addRow("%s", key) << int(setter) << QString(key)
                                 << QString(*getterKey ? getterKey : key) << QString(field);
    };
    add(Setter::Pad, "padtype", "type");
    add(Setter::Pad, "padData", "note");
    add(Setter::Pad, "padCh", "channel");
    add(Setter::Pad, "padMode", "mode");
    add(Setter::PadColour, "padRGB", "colour");
    add(Setter::Knob, "bqmType", "type");
    add(Setter::Knob, "bqmData", "number");
    add(Setter::Knob, "bqmCh", "channel");
    add(Setter::Knob, "bqmLsbMin", "minimum");
    add(Setter::Knob, "bqmLsbMax", "maximum");
    add(Setter::Knob, "bqmMsbMin", "msb minimum");
    add(Setter::Knob, "bqmMsbMax", "msb maximum");
    add(Setter::Fader, "clipperType", "type");
    add(Setter::Fader, "clipperData", "number");
    add(Setter::Fader, "clipperCh", "channel");
    add(Setter::Fader, "clipperLsbMin", "minimum");
    add(Setter::Fader, "clipperLsbMax", "maximum");
    add(Setter::Fader, "clipperMsbMin", "msb minimum");
    add(Setter::Fader, "clipperMsbMax", "msb maximum");
    const char* buttonKeys[] = {"Behavior", "Data", "Channel", "Mode"};
    const char* buttonFields[] = {"type", "number", "channel", "mode"};
    for (int button = 0; button < 3; ++button) {
        for (int k = 0; k < 4; ++k) {
            // Builds the twelve button rows. With button 0 and k 3 the key is clipperAtMode0 and
            // the field "button M / mode", which the fader prefix later completes.
            const QByteArray key =
                QByteArray("clipperAt") + buttonKeys[k] + QByteArray::number(button);
            const QByteArray field =
                "button " + FaderButtons.at(button).toLatin1() + " / " + buttonFields[k];
            QTest::addRow("%s", key.constData())
                << int(Setter::Fader) << QString(key) << QString(key) << QString(field);
        }
    }
    add(Setter::Transport, "wbtype", "type");
    add(Setter::Transport, "wbData", "number");
    add(Setter::Transport, "wbCh", "channel");
    add(Setter::Transport, "wbMode", "mode");
    // From here the field column holds the full name, since Setter::Sequencer has an empty prefix.
    add(Setter::Sequencer, "SeqTempo", "sequencer / tempo", "seqTempo");
    add(Setter::Sequencer, "SeqTimeDiv", "sequencer / rec marquee", "seqTimeDiv");
    add(Setter::Sequencer, "SeqSwing", "sequencer / swing", "seqSwing");
    add(Setter::Sequencer, "NoteRepeatTempo", "note repeat / tempo", "noteRepeatTempo");
    add(Setter::Sequencer, "NoteRepeatTimeDiv", "note repeat / time division", "noteRepeatTimeDiv");
    add(Setter::Sequencer, "NoteRepeatSwing", "note repeat / swing", "noteRepeatSwing");
    add(Setter::Sequencer, "NoteRepeatGate", "note repeat / gate", "noteRepeatGate");
    add(Setter::Sequencer, "curveType", "velocity / curve");
    add(Setter::Sequencer, "uniStreng", "velocity / fixed value");
}

// Every index of every setter: the bytes that change all belong to the one setting whose name
// says which control and field the setter's index and key stand for.
void tst_SettingNames::setterWritesTheNamedSetting()
{
    MessageCapture setterLines; // the setters log every call
    QFETCH(int, setter);
    QFETCH(QString, key);
    QFETCH(QString, getterKey);
    QFETCH(QString, field);

    const SetterCase cases = setterCase(Setter(setter));
    // Runs every control of the kind, so padData alone makes 64 comparisons. A wrong stride in the
    // setter or the table can be right for index 0 and fail only further on.
    for (int index = 0; index < cases.count; ++index) {
        const QString prefix = cases.prefix(index);
        const QString expected = prefix.isEmpty() ? field : prefix + " / " + field;
        const auto images = drive(cases.setter, index, key, getterKey);
        const QList<int> changed = changedOffsets(images.first, images.second);
        // Without this, a setter that ignored the key would pass, because the loop below would
        // have nothing to check.
        QVERIFY2(!changed.isEmpty(), qPrintable(expected));
        for (int offset : changed) {
            const Setting* setting = SettingNames::at(offset);
            QVERIFY2(setting, qPrintable(QString("byte %1 has no name").arg(offset)));
            QCOMPARE(setting->name, expected);
        }
    }
    // The scene's number fields take their range from the setting the key names.
    const Setting* named = DataManagement::settingOf(key);
    QVERIFY2(named, qPrintable(key));
    const QString first = cases.prefix(0);
    // settingOf() takes no index and answers with the first control's setting, so padData gives
    // "bank A / pad 1 / note".
    QCOMPARE(named->name, first.isEmpty() ? field : first + " / " + field);
}

// The counterpart to the last check in setterWritesTheNamedSetting(): settingOf() must match a
// setter key exactly, so bqmtype finds nothing where bqmType does.
void tst_SettingNames::keysNoSetterTakesNameNoSetting()
{
    // Getter keys of the sequencer block, colour channels (written only as "padRGB"), keys
    // of another case and the batch operations' own keys.
    for (const char* key :
         {"seqTempo", "noteRepeatGate", "padR", "bqmtype", "curve", "intensity", ""})
        QVERIFY2(!DataManagement::settingOf(key), key);
}

// The operation number selects a case of the switch in the test. The fields column lists what a
// batch may change: a listed field that keeps its value is fine, a change to any other field
// fails.
void tst_SettingNames::batchOperationsWriteOnlyNamedSettings_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("pad fill") << 0 << "pad" << QStringList{"type", "note"};
    QTest::newRow("knob fill") << 1 << "knob" << QStringList{"type", "msb maximum"};
    QTest::newRow("fader fill") << 2 << "fader" << QStringList{"type", "number"};
    QTest::newRow("pad colour") << 3 << "pad" << QStringList{"colour"};
    QTest::newRow("brightness") << 4 << "pad" << QStringList{"colour"};
}

void tst_SettingNames::batchOperationsWriteOnlyNamedSettings()
{
    MessageCapture setterLines; // the setters log every call
    QFETCH(int, operation);
    QFETCH(QString, control);
    QFETCH(QStringList, fields);

    // Batch operations count banks from 1, while Banks counts from 0, hence bank - 1 below. Each
    // bank gets new default data, so only the bank under test should differ.
    for (int bank = 1; bank <= 4; ++bank) {
        DataManagement data;
        data.initDefaultData();
        const QByteArray before = data.imageData();
        switch (operation) {
        case 0:
            data.setPadBatch(bank, "pc", true, "padData", 90);
            break;
        case 1:
            data.setBQMBatch(bank, "pitch", false, "bqmMsbMax", 100);
            break;
        case 2:
            data.setClipperBatch(bank, "chn", false, "clipperData", 5);
            break;
        case 3:
            data.setPadBatchColor(bank, "#204060");
            break;
        default:
            data.setLum(bank, 0.5f);
            break;
        }
        const QList<int> changed = changedOffsets(before, data.imageData());
        QVERIFY(!changed.isEmpty());
        // The space at the end closes the control's word, and the prefix names bank and control,
        // so a write that spills into a neighbouring bank or kind of control fails the
        // startsWith() check.
        const QString bankPrefix = QString("bank %1 / %2 ").arg(Banks.at(bank - 1), control);
        for (int offset : changed) {
            const Setting* setting = SettingNames::at(offset);
            QVERIFY2(setting, qPrintable(QString("byte %1 has no name").arg(offset)));
            QVERIFY2(setting->name.startsWith(bankPrefix), qPrintable(setting->name));
            QVERIFY2(fields.contains(setting->field), qPrintable(setting->name));
        }
    }

    // Stands outside the bank loop, since these two keys have no bank. "curve" and "intensity" are
    // keys of setCurveInten() that settingOf() does not accept, and reading back by name shows
    // which settings they reach.
    DataManagement data;
    data.initDefaultData();
    data.setCurveInten("curve", 0);
    data.setCurveInten("intensity", 5);
    QCOMPARE(SettingNames::read(data.imageData(), *SettingNames::find("velocity / curve")), 0);
    QCOMPARE(SettingNames::read(data.imageData(), *SettingNames::find("velocity / fixed value")),
             5);
}

void tst_SettingNames::layoutCheckedByHand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    // For colours the range is that of one channel: the packed value of three channels can be far
    // larger.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<Display>("display");

    // Offsets worked out from the byte layout: pads 9 + 7 * index, knobs 457 + 7 * index,
    // faders 681 + 19 * index (buttons from byte 7, 4 bytes each), transport 985 + 4 * index.
    QTest::newRow("curve") << "velocity / curve" << 7 << 1 << 0 << 3 << Display::Choice;
    QTest::newRow("fixed velocity")
        << "velocity / fixed value" << 8 << 1 << 0 << 127 << Display::Number;
    QTest::newRow("first pad type")
        << "bank A / pad 1 / type" << 9 << 1 << 0 << 2 << Display::Choice;
    QTest::newRow("B5 note") << "bank B / pad 5 / note" << 150 << 1 << 0 << 127 << Display::Note;
    QTest::newRow("C12 channel") << "bank C / pad 12 / channel" << 9 + 43 * 7 + 2 << 1 << 1 << 16
                                 << Display::Number;
    // The colour takes bytes 4 to 6 of a pad's seven. For the last pad, 9 + 7 * 63 + 4 = 454, so
    // it ends at 456, just before the first knob.
    QTest::newRow("first pad colour")
        << "bank A / pad 1 / colour" << 13 << 3 << 0 << 127 << Display::Colour;
    QTest::newRow("last pad colour")
        << "bank D / pad 16 / colour" << 454 << 3 << 0 << 127 << Display::Colour;
    QTest::newRow("first knob type")
        << "bank A / knob 1 / type" << 457 << 1 << 0 << 2 << Display::Choice;
    QTest::newRow("A3 knob channel")
        << "bank A / knob 3 / channel" << 473 << 1 << 1 << 16 << Display::Number;
    QTest::newRow("last knob msb max")
        << "bank D / knob 8 / msb maximum" << 680 << 1 << 0 << 127 << Display::Number;
    QTest::newRow("first fader type")
        << "bank A / fader 1 / type" << 681 << 1 << 0 << 2 << Display::Choice;
    QTest::newRow("first M mode") << "bank A / fader 1 / button M / mode" << 691 << 1 << 0 << 1
                                  << Display::Choice;
    // Fader index 2 * 4 + 1 = 9 starts at 681 + 19 * 9 = 852. Button S is the second block, 7 + 4
    // = 11 bytes in, and its number follows its type: 852 + 11 + 1 = 864.
    QTest::newRow("C2 S number") << "bank C / fader 2 / button S / number" << 864 << 1 << 0 << 127
                                 << Display::Number;
    QTest::newRow("last R mode") << "bank D / fader 4 / button R / mode" << 984 << 1 << 0 << 1
                                 << Display::Choice;
    QTest::newRow("start type") << "transport / start / type" << 985 << 1 << 0 << 1
                                << Display::Choice;
    QTest::newRow("record type") << "transport / record / type" << 993 << 1 << 0 << 1
                                 << Display::Choice;
    QTest::newRow("record number")
        << "transport / record / number" << 994 << 1 << 0 << 127 << Display::Number;
    QTest::newRow("record mode") << "transport / record / mode" << 996 << 1 << 0 << 1
                                 << Display::Choice;
    QTest::newRow("sequencer tempo")
        << "sequencer / tempo" << 997 << 2 << 20 << 240 << Display::Number;
    QTest::newRow("marquee") << "sequencer / rec marquee" << 999 << 1 << 0 << 1 << Display::OnOff;
    QTest::newRow("sequencer swing")
        << "sequencer / swing" << 1000 << 1 << 0 << 5 << Display::Choice;
    QTest::newRow("repeat tempo") << "note repeat / tempo" << 1001 << 2 << 20 << 240
                                  << Display::Number;
    QTest::newRow("time division")
        << "note repeat / time division" << 1003 << 1 << 0 << 7 << Display::Choice;
    QTest::newRow("repeat swing") << "note repeat / swing" << 1004 << 1 << 0 << 9
                                  << Display::Choice;
    QTest::newRow("gate") << "note repeat / gate" << 1005 << 1 << 0 << 19 << Display::Choice;
    // Byte 1006 needs a name as well, or everySettingsByteHasExactlyOneName() would find a gap.
    QTest::newRow("reserved") << "reserved" << 1006 << 1 << 0 << 127 << Display::Number;
}

void tst_SettingNames::layoutCheckedByHand()
{
    QFETCH(QString, name);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(Display, display);

    const Setting* setting = SettingNames::find(name);
    QVERIFY2(setting, qPrintable(name));
    QCOMPARE(setting->offset, offset);
    QCOMPARE(setting->size, size);
    QCOMPARE(setting->minimum, minimum);
    QCOMPARE(setting->maximum, maximum);
    QCOMPARE(setting->display, display);
}

void tst_SettingNames::valueTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // The octave is value / 12 - 1, so 60 gives 4 and 127 gives 9, with 127 % 12 = 7 semitones
    // above C, a G.
    QTest::newRow("middle C") << "bank B / pad 5 / note" << 60 << "60 (C4)";
    QTest::newRow("sharp") << "bank B / pad 5 / note" << 61 << "61 (C#4)";
    QTest::newRow("lowest note") << "bank A / pad 1 / note" << 0 << "0 (C-1)";
    QTest::newRow("highest note") << "bank A / pad 1 / note" << 127 << "127 (G9)";
    // The value packs the channels as red, green and blue bytes. Each is 7 bits and is shown
    // doubled: 90 becomes b4, 1 becomes 02 and 127 becomes fe.
    QTest::newRow("colour doubled")
        << "bank A / pad 1 / colour" << (90 << 16 | 1 << 8 | 127) << "#b402fe";
    QTest::newRow("label") << "bank A / knob 1 / type" << 2 << "pitch bend";
    // Type has labels for 0 to 2. A value past them falls back to the plain number instead of
    // failing.
    QTest::newRow("no label") << "bank A / knob 1 / type" << 9 << "9";
    QTest::newRow("on") << "sequencer / rec marquee" << 1 << "on";
    QTest::newRow("gate") << "note repeat / gate" << 4 << "50%";
    QTest::newRow("number") << "bank A / knob 3 / channel" << 16 << "16";
}

void tst_SettingNames::valueTexts()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, text);

    const Setting* setting = SettingNames::find(name);
    QVERIFY(setting);
    QCOMPARE(SettingNames::valueText(*setting, value), text);
}

void tst_SettingNames::tempoIsANibblePair()
{
    const Setting& tempo = *SettingNames::find("note repeat / tempo");
    QByteArray image(1008, '\0');
    // 240 is 0xf0, too large for a 7-bit SysEx data byte. It is split into 0x0f and 0x00, high
    // nibble first.
    SettingNames::write(image, tempo, 240);
    QCOMPARE(image.mid(1001, 2), QByteArray::fromHex("0f00"));
    QCOMPARE(SettingNames::read(image, tempo), 240);

    DataManagement data;
    data.initDefaultData();
    // Here the setter writes and the table reads. 173 is 0xad, whose nibbles differ, so reading
    // them in the wrong order would give 0xda, or 218.
    data.setWalkingSequencer("NoteRepeatTempo", 173);
    QCOMPARE(SettingNames::read(data.imageData(), tempo), 173);
}

QTEST_GUILESS_MAIN(tst_SettingNames)
#include "tst_SettingNames.moc"
