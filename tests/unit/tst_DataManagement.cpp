/*
 * Pins down the 1008-byte settings image by offset: defaults, single-field setters and getters,
 * pad colours and the loading of a device reply, besides the version numbers. init() gives each
 * run a fresh object filled with defaults. The image holds frame bytes at 0 to 6, two global
 * settings at 7 and 8, 64 pads from 9, 32 knobs from 457, 16 faders from 681, 3 transport records
 * from 985, the sequencer from 997 and the end byte at 1007. Restoring the defaults or loading a
 * reply emits s_updateDate; the single-field setters tested here must not.
 */
#include "model/DataManagement.h"
#include "support/MessageCapture.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

using Color = DataManagement::Color;
Q_DECLARE_METATYPE(Color)

namespace QTest {
// QCOMPARE calls this to print a colour when a comparison fails. QTest releases the text with
// delete[], so it has to come from qstrdup().
template <> char* toString(const Color& color)
{
    return qstrdup(QByteArray::number(color[0]) + ", " + QByteArray::number(color[1]) + ", " +
                   QByteArray::number(color[2]));
}
} // namespace QTest

namespace {

QByteArray hex(const char* text)
{
    // fromHex() skips characters that are not hex digits, so the spaces in the rows only group the
    // bytes.
    return QByteArray::fromHex(text);
}

/// Offsets whose byte differs between two images of the same size.
QList<int> changedOffsets(const QByteArray& before, const QByteArray& after)
{
    QList<int> offsets;
    // Runs over the length of `before` alone, so `after` must not be shorter.
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.at(i))
            offsets << i;
    }
    return offsets;
}

} // namespace

class tst_DataManagement : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void defaults_data();
    void defaults();
    void defaultsLeaveFrameAndSignalOnce();
    void defaultBaseColors_data();
    void defaultBaseColors();
    void normalizeColor_data();
    void normalizeColor();

    void setterWritesOneField_data();
    void setterWritesOneField();
    void outOfRange_data();
    void outOfRange();
    void low8BitsReadBackSigned_data();
    void low8BitsReadBackSigned();
    void tempoNibbles_data();
    void tempoNibbles();
    void tempoReadMasksStoredNibbles();
    void nibbleHelpers();
    void padColorKey_data();
    void padColorKey();

    void sceneInterfaceOrder();
    void versionInfo();
    void loadDeviceData_data();
    void loadDeviceData();

private:
    DataManagement* m_data = nullptr;
    QScopedPointer<DataManagement> m_owner;
};

void tst_DataManagement::init()
{
    // reset() destroys the previous object, so m_data is valid only until the next init() and has
    // to be set again here.
    m_owner.reset(new DataManagement);
    m_data = m_owner.data();
    m_data->initDefaultData();
}

// ---- Defaults -------------------------------------------------------------------------------

void tst_DataManagement::defaults_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("header and velocity") << 0 << hex("F0010000 00206F 02 7F");
    // A pad takes 7 bytes in the order padtype, padData, padCh, padMode and the three colour
    // bytes. padData starts at 0x24 and goes up with the pad index: pad 63 has 0x24 + 63 = 0x63.
    QTest::newRow("pad 0") << 9 << hex("00240100 5A0000");
    QTest::newRow("pad 15, last red") << 9 + 15 * 7 << hex("00330100 5A0000");
    QTest::newRow("pad 16, first green") << 9 + 16 * 7 << hex("00340100 005A00");
    QTest::newRow("pad 32, first blue") << 9 + 32 * 7 << hex("00440100 00005A");
    QTest::newRow("pad 63, yellow") << 9 + 63 * 7 << hex("00630100 5A5A00");
    // Knobs, faders, fader buttons and transport share one run of data numbers: 0x01 to 0x20, 0x21
    // to 0x30, 0x31 to 0x60 and from 0x61. A button's number is 0x31 + 3 * fader + button, so
    // fader 15 starts at 0x31 + 45 = 0x5E.
    QTest::newRow("knob 0") << 457 << hex("00010100 7F007F");
    QTest::newRow("knob 31") << 457 + 31 * 7 << hex("00200100 7F007F");
    // A fader takes 19 bytes: 7 laid out as for a knob, then 3 buttons of 4 bytes each.
    QTest::newRow("fader 0") << 681 << hex("00210100 7F007F 00310101 00320101 00330101");
    QTest::newRow("fader 15") << 681 + 15 * 19 << hex("00300100 7F007F 005E0101 005F0101 00600101");
    QTest::newRow("start") << 985 << hex("00610100");
    QTest::newRow("record") << 993 << hex("00630100");
    // Each tempo is two nibbles: 07 08 is 0x78, or 120. Ten bytes and the end byte fill 997 to
    // 1007.
    QTest::newRow("sequencer, end byte") << 997 << hex("07080000 07080000 0400 F7");
}

void tst_DataManagement::defaults()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QCOMPARE(m_data->imageData().size(), 1008);
    // Compared as spaced hex text so that a failure shows readable bytes.
    QCOMPARE(m_data->imageData().mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
}

void tst_DataManagement::defaultsLeaveFrameAndSignalOnce()
{
    // After a device reply the frame bytes hold the reply's values; restoring the defaults
    // must leave them alone and touch only the settings.
    QByteArray reply(1008, '\0');
    // This differs from the 0x01 that a fresh image holds here, so a rewritten header would show.
    reply[1] = 0x02;
    m_data->loadDeviceData(reply.constData(), reply.size());
    // Watched only from here on, because loadDeviceData() emits the signal as well.
    QSignalSpy updated(m_data, &DataManagement::s_updateDate);
    m_data->initDefaultData();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_data->imageData().left(7).toHex(' '), hex("00020000000000").toHex(' '));
    // Zero although a fresh image has F7 here: loading leaves the last byte 0, and restoring the
    // defaults does not put F7 back.
    QCOMPARE(m_data->imageData().at(1007), '\0');
    QCOMPARE(m_data->imageData().at(7), '\x02');
}

void tst_DataManagement::defaultBaseColors_data()
{
    QTest::addColumn<int>("firstPad");
    QTest::addColumn<QByteArray>("imageColor");
    QTest::addColumn<Color>("baseColor");
    QTest::newRow("A red") << 0 << hex("5A0000") << Color{127, 0, 0};
    QTest::newRow("B green") << 16 << hex("005A00") << Color{0, 127, 0};
    QTest::newRow("C blue") << 32 << hex("00005A") << Color{0, 0, 127};
    QTest::newRow("D yellow") << 48 << hex("5A5A00") << Color{127, 127, 0};
}

void tst_DataManagement::defaultBaseColors()
{
    QFETCH(int, firstPad);
    QFETCH(QByteArray, imageColor);
    QFETCH(Color, baseColor);
    for (int pad = firstPad; pad < firstPad + 16; ++pad) {
        // The image holds 90 (0x5A) for a lit channel, while the base colour is the same hue
        // scaled until its largest channel is 127.
        QCOMPARE(m_data->imageData().mid(9 + pad * 7 + 4, 3), imageColor);
        QCOMPARE(m_data->padBaseColor(pad), baseColor);
    }
}

void tst_DataManagement::normalizeColor_data()
{
    QTest::addColumn<Color>("color");
    QTest::addColumn<Color>("expected");
    QTest::newRow("red 90") << Color{90, 0, 0} << Color{127, 0, 0};
    QTest::newRow("yellow 90") << Color{90, 90, 0} << Color{127, 127, 0};
    // The factor is 127/100 = 1.27; 50 gives 63.5 and 25 gives 31.75, and the fractions are cut
    // off.
    QTest::newRow("proportions kept") << Color{100, 50, 25} << Color{127, 63, 31};
    // Computed exactly, the largest channel would be 127. The 126 shows a single-precision product
    // just below it being cut off, so a change of precision or rounding can break this row.
    QTest::newRow("single-precision product") << Color{60, 30, 0} << Color{126, 63, 0};
    // With a largest channel of 0 there is no factor to scale by, so black, and likewise a colour
    // with no positive channel, becomes white.
    QTest::newRow("black is white") << Color{0, 0, 0} << Color{127, 127, 127};
    QTest::newRow("negative counts as black") << Color{-5, -3, 0} << Color{127, 127, 127};
}

void tst_DataManagement::normalizeColor()
{
    QFETCH(Color, color);
    QFETCH(Color, expected);
    QCOMPARE(DataManagement::normalizeColor(color[0], color[1], color[2]), expected);
}

// ---- Single-field access --------------------------------------------------------------------

enum class Setter
{
    Pad,
    Knob,
    Fader,
    Transport,
    Sequencer
};
Q_DECLARE_METATYPE(Setter)

void tst_DataManagement::setterWritesOneField_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");       // first byte written; -1: nothing is written
    QTest::addColumn<QByteArray>("bytes"); // what is written there
    QTest::addColumn<QString>("getterKey");
    QTest::addColumn<int>("readBack");

    const QByteArray v = hex("4D"); // 77
    // A row that writes the one byte 77 at `offset` and reads it back; getterKey is given where
    // the getter spells the key differently.
    auto row = [&](const char* name, Setter setter, int index, const char* key, int offset,
                   const char* getterKey = nullptr) {
        QTest::newRow(name) << setter << index << QString(key) << 77 << offset << v
                            << QString(getterKey ? getterKey : key) << 77;
    };
    // A row whose key the setter does not accept: offset -1 expects an unchanged image, and the
    // empty getter key skips the read-back.
    auto noWrite = [&](const char* name, Setter setter, int index, const char* key) {
        QTest::newRow(name) << setter << index << QString(key) << 77 << -1 << QByteArray()
                            << QString() << 0;
    };

    const int pad = 9 + 21 * 7; // pad 21: PAD6 of bank B
    row("pad padtype", Setter::Pad, 21, "padtype", pad + 0);
    row("pad padData", Setter::Pad, 21, "padData", pad + 1);
    row("pad padCh", Setter::Pad, 21, "padCh", pad + 2);
    row("pad padMode", Setter::Pad, 21, "padMode", pad + 3);
    // The int overload takes no colour keys; a colour goes in through the QString overload with
    // padRGB.
    noWrite("pad padR not writable", Setter::Pad, 21, "padR");
    noWrite("pad padG not writable", Setter::Pad, 21, "padG");
    noWrite("pad padB not writable", Setter::Pad, 21, "padB");
    // Upper and lower case matter in a key.
    noWrite("pad wrong case", Setter::Pad, 21, "padtYpe");
    noWrite("pad unknown", Setter::Pad, 21, "bqmData");

    const int knob = 457 + 13 * 7;
    row("knob bqmType", Setter::Knob, 13, "bqmType", knob + 0);
    row("knob bqmData", Setter::Knob, 13, "bqmData", knob + 1);
    row("knob bqmCh", Setter::Knob, 13, "bqmCh", knob + 2);
    row("knob bqmLsbMin", Setter::Knob, 13, "bqmLsbMin", knob + 3);
    row("knob bqmLsbMax", Setter::Knob, 13, "bqmLsbMax", knob + 4);
    row("knob bqmMsbMin", Setter::Knob, 13, "bqmMsbMin", knob + 5);
    row("knob bqmMsbMax", Setter::Knob, 13, "bqmMsbMax", knob + 6);
    noWrite("knob unknown", Setter::Knob, 13, "padData");

    const int fader = 681 + 9 * 19;
    row("fader clipperType", Setter::Fader, 9, "clipperType", fader + 0);
    row("fader clipperData", Setter::Fader, 9, "clipperData", fader + 1);
    row("fader clipperCh", Setter::Fader, 9, "clipperCh", fader + 2);
    row("fader clipperLsbMin", Setter::Fader, 9, "clipperLsbMin", fader + 3);
    row("fader clipperLsbMax", Setter::Fader, 9, "clipperLsbMax", fader + 4);
    row("fader clipperMsbMin", Setter::Fader, 9, "clipperMsbMin", fader + 5);
    row("fader clipperMsbMax", Setter::Fader, 9, "clipperMsbMax", fader + 6);
    const char* buttonFields[] = {"clipperAtBehavior", "clipperAtData", "clipperAtChannel",
                                  "clipperAtMode"};
    // Builds the twelve button keys, such as clipperAtData2 for button 2 and field 1, which lies
    // at 852 + 7 + 4 * 2 + 1 = 868.
    for (int button = 0; button < 3; ++button) {
        for (int field = 0; field < 4; ++field) {
            const QByteArray key = buttonFields[field] + QByteArray::number(button);
            const QByteArray name = "fader " + key;
            row(name.constData(), Setter::Fader, 9, key.constData(),
                fader + 7 + 4 * button + field);
        }
    }
    noWrite("fader unknown", Setter::Fader, 9, "clipperAtMode3");

    const int record = 985 + 2 * 4;
    row("transport wbtype", Setter::Transport, 2, "wbtype", record + 0);
    row("transport wbData", Setter::Transport, 2, "wbData", record + 1);
    row("transport wbCh", Setter::Transport, 2, "wbCh", record + 2);
    row("transport wbMode", Setter::Transport, 2, "wbMode", record + 3);
    noWrite("transport unknown", Setter::Transport, 2, "wbType");

    // Written out because a tempo takes two bytes: 200 is 0xC8, stored as 0C 08. The setter's
    // tempo keys begin with a capital, the getter's with a small letter.
    QTest::newRow("SeqTempo") << Setter::Sequencer << 0 << "SeqTempo" << 200 << 997 << hex("0C08")
                              << "seqTempo" << 200;
    QTest::newRow("NoteRepeatTempo") << Setter::Sequencer << 0 << "NoteRepeatTempo" << 200 << 1001
                                     << hex("0C08") << "noteRepeatTempo" << 200;
    row("SeqTimeDiv", Setter::Sequencer, 0, "SeqTimeDiv", 999, "seqTimeDiv");
    row("SeqSwing", Setter::Sequencer, 0, "SeqSwing", 1000, "seqSwing");
    row("NoteRepeatTimeDiv", Setter::Sequencer, 0, "NoteRepeatTimeDiv", 1003, "noteRepeatTimeDiv");
    row("NoteRepeatSwing", Setter::Sequencer, 0, "NoteRepeatSwing", 1004, "noteRepeatSwing");
    row("NoteRepeatGate", Setter::Sequencer, 0, "NoteRepeatGate", 1005, "noteRepeatGate");
    row("curveType", Setter::Sequencer, 0, "curveType", 7);
    row("uniStreng", Setter::Sequencer, 0, "uniStreng", 8);
    // The getter's spelling is not accepted by the setter.
    noWrite("getter key seqTempo", Setter::Sequencer, 0, "seqTempo");
    noWrite("getter key noteRepeatGate", Setter::Sequencer, 0, "noteRepeatGate");
}

void tst_DataManagement::setterWritesOneField()
{
    QFETCH(Setter, setter);
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, getterKey);
    QFETCH(int, readBack);

    // A snapshot: QByteArray shares its data only until one side is changed, so later writes do
    // not reach it.
    const QByteArray before = m_data->imageData();
    QSignalSpy updated(m_data, &DataManagement::s_updateDate);
    MessageCapture messages;
    QVariantMap read;
    switch (setter) {
    case Setter::Pad:
        m_data->setPadInfo(index, key, value);
        read = m_data->getPadInfo(index);
        break;
    case Setter::Knob:
        m_data->setBQMInfo(index, key, value);
        read = m_data->getBQMInfo(index);
        break;
    case Setter::Fader:
        m_data->setClipperInfo(index, key, value);
        read = m_data->getClipperInfo(index);
        break;
    case Setter::Transport:
        m_data->setWalkingBeltInfo(index, key, value);
        read = m_data->getWalkingBeltInfo(index);
        break;
    case Setter::Sequencer:
        m_data->setWalkingSequencer(key, value);
        read = m_data->getWalkingSequencerInfo();
        break;
    }

    QByteArray expected = before;
    if (offset >= 0)
        expected.replace(offset, bytes.size(), bytes);
    // Offsets come first: on failure the short list tells which bytes moved, which is hard to see
    // in two whole images.
    QCOMPARE(changedOffsets(before, m_data->imageData()), changedOffsets(before, expected));
    QCOMPARE(m_data->imageData(), expected);
    if (!getterKey.isEmpty())
        QCOMPARE(read.value(getterKey), QVariant(readBack));
    // A single-field write must not emit the signal, so a caller that relies on it hears nothing
    // of these changes.
    QCOMPARE(updated.count(), 0);

    // Each getter returns one entry per field of its record.
    const QMap<Setter, int> fieldCount = {{Setter::Pad, 7},
                                          {Setter::Knob, 7},
                                          {Setter::Fader, 19},
                                          {Setter::Transport, 4},
                                          {Setter::Sequencer, 9}};
    QCOMPARE(read.size(), fieldCount.value(setter));

    // Pad and transport setters log each call, even one with an unknown key; knob, fader and
    // sequencer setters log nothing. The expected texts hold two spaces after the function name.
    const QString line = QStringLiteral(" index: %1 \"%2\" %3").arg(index).arg(key).arg(value);
    if (setter == Setter::Pad)
        QCOMPARE(messages.lines(), QStringList{"setPadInfo1  " + line.mid(1)});
    else if (setter == Setter::Transport)
        QCOMPARE(messages.lines(), QStringList{"setWalkingBeltInfo  " + line.mid(1)});
    else
        QCOMPARE(messages.lines(), QStringList());
}

void tst_DataManagement::outOfRange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("lines");

    // Each group tries the first index past the end and -1. The texts differ by function: the
    // colour overload of setPadInfo() and setWalkingBeltInfo() print their usual call line, while
    // setClipperInfo() and getWalkingBeltInfo() print nothing.
    for (int index : {64, -1}) {
        const QString i = QString::number(index);
        QTest::addRow("getPadInfo %d", index)
            << "getPadInfo" << index << QStringList{"getPadInfo: pad index cross the border " + i};
        QTest::addRow("setPadInfo %d", index)
            << "setPadInfo" << index << QStringList{"setPadInfo: pad index cross the border " + i};
        QTest::addRow("setPadInfo padRGB %d", index)
            << "setPadInfoColor" << index
            << QStringList{"setPadInfo2  index: " + i + " \"padRGB\" \"#FF7900\""};
    }
    for (int index : {32, -1}) {
        const QString i = QString::number(index);
        QTest::addRow("getBQMInfo %d", index)
            << "getBQMInfo" << index << QStringList{"getBQMInfo: pad index cross the border " + i};
        QTest::addRow("setBQMInfo %d", index)
            << "setBQMInfo" << index << QStringList{"setBQMInfo: pad index cross the border " + i};
    }
    for (int index : {16, -1}) {
        QTest::addRow("getClipperInfo %d", index)
            << "getClipperInfo" << index
            << QStringList{"ClipperData: pad index cross the border " + QString::number(index)};
        QTest::addRow("setClipperInfo %d", index) << "setClipperInfo" << index << QStringList();
    }
    for (int index : {3, -1}) {
        QTest::addRow("getWalkingBeltInfo %d", index)
            << "getWalkingBeltInfo" << index << QStringList();
        QTest::addRow("setWalkingBeltInfo %d", index)
            << "setWalkingBeltInfo" << index
            << QStringList{"setWalkingBeltInfo  index: " + QString::number(index) +
                           " \"wbData\" 5"};
    }
}

void tst_DataManagement::outOfRange()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QStringList, lines);

    const QMap<QString, std::function<QVariantMap()>> operations = {
        {"getPadInfo",
         [&] {
             return m_data->getPadInfo(index);
         }},
        {"setPadInfo",
         [&] {
             // The comma operator runs the setter and then yields an empty map, so getters and
             // setters fit one function type.
             return m_data->setPadInfo(index, "padData", 5), QVariantMap();
         }},
        {"setPadInfoColor",
         [&] {
             return m_data->setPadInfo(index, "padRGB", QString("#FF7900")), QVariantMap();
         }},
        {"getBQMInfo",
         [&] {
             return m_data->getBQMInfo(index);
         }},
        {"setBQMInfo",
         [&] {
             return m_data->setBQMInfo(index, "bqmData", 5), QVariantMap();
         }},
        {"getClipperInfo",
         [&] {
             return m_data->getClipperInfo(index);
         }},
        {"setClipperInfo",
         [&] {
             return m_data->setClipperInfo(index, "clipperData", 5), QVariantMap();
         }},
        {"getWalkingBeltInfo",
         [&] {
             return m_data->getWalkingBeltInfo(index);
         }},
        {"setWalkingBeltInfo",
         [&] {
             return m_data->setWalkingBeltInfo(index, "wbData", 5), QVariantMap();
         }},
    };
    // An unknown name would make value() return an empty std::function, and calling that throws.
    QVERIFY(operations.contains(operation));

    const QByteArray before = m_data->imageData();
    MessageCapture messages;
    const QVariantMap result = operations.value(operation)();
    // This tells something only for the getters; the setter entries hand back an empty map by
    // construction.
    QVERIFY(result.isEmpty());
    QCOMPARE(m_data->imageData(), before);
    QCOMPARE(messages.lines(), lines);
}

void tst_DataManagement::low8BitsReadBackSigned_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("readBack");
    QTest::newRow("127") << 127 << 127 << 127;
    QTest::newRow("128") << 128 << 128 << -128;
    // Only the low 8 bits are stored, and the getter reads them as a signed byte: 200 - 256 = -56.
    // In the next row 300 - 256 = 44 is left.
    QTest::newRow("200") << 200 << 200 << -56;
    QTest::newRow("300") << 300 << 44 << 44;
    QTest::newRow("-1") << -1 << 255 << -1;
    QTest::newRow("channel 16") << 16 << 16 << 16;
}

void tst_DataManagement::low8BitsReadBackSigned()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(int, readBack);
    m_data->setPadInfo(0, "padData", value);
    m_data->setBQMInfo(31, "bqmLsbMax", value);
    m_data->setClipperInfo(15, "clipperAtData2", value);
    m_data->setWalkingSequencer("NoteRepeatGate", value);
    // at() returns char, whose sign depends on the platform, so the cast to uchar makes 128 to 255
    // compare as positive. Offset 10 is padData of pad 0.
    QCOMPARE(int(uchar(m_data->imageData().at(10))), stored);
    QCOMPARE(int(uchar(m_data->imageData().at(457 + 31 * 7 + 4))), stored);
    // Button 2's data byte within the fader record: 7 + 4 * 2 + 1 = 16.
    QCOMPARE(int(uchar(m_data->imageData().at(681 + 15 * 19 + 16))), stored);
    QCOMPARE(int(uchar(m_data->imageData().at(1005))), stored);
    QCOMPARE(m_data->getPadInfo(0).value("padData").toInt(), readBack);
    QCOMPARE(m_data->getBQMInfo(31).value("bqmLsbMax").toInt(), readBack);
    QCOMPARE(m_data->getClipperInfo(15).value("clipperAtData2").toInt(), readBack);
    QCOMPARE(m_data->getWalkingSequencerInfo().value("noteRepeatGate").toInt(), readBack);
}

void tst_DataManagement::tempoNibbles_data()
{
    QTest::addColumn<int>("tempo");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readBack");
    // 20 is 0x14: the high nibble goes first, then the low one. Both bytes stay below 0x80,
    // although a tempo may reach 255.
    QTest::newRow("20") << 20 << hex("0104") << 20;
    QTest::newRow("120") << 120 << hex("0708") << 120;
    QTest::newRow("240") << 240 << hex("0F00") << 240;
    QTest::newRow("255") << 255 << hex("0F0F") << 255;
    QTest::newRow("256 keeps the low 8 bits") << 256 << hex("0000") << 0;
    // The low 8 bits are 0xFF, and unlike the fields tested above a tempo reads back unsigned,
    // hence 255 and not -1.
    QTest::newRow("-1") << -1 << hex("0F0F") << 255;
}

void tst_DataManagement::tempoNibbles()
{
    QFETCH(int, tempo);
    QFETCH(QByteArray, bytes);
    QFETCH(int, readBack);
    m_data->setWalkingSequencer("SeqTempo", tempo);
    m_data->setWalkingSequencer("NoteRepeatTempo", tempo);
    QCOMPARE(m_data->imageData().mid(997, 2).toHex(' '), bytes.toHex(' '));
    QCOMPARE(m_data->imageData().mid(1001, 2).toHex(' '), bytes.toHex(' '));
    const QVariantMap info = m_data->getWalkingSequencerInfo();
    QCOMPARE(info.value("seqTempo").toInt(), readBack);
    QCOMPARE(info.value("noteRepeatTempo").toInt(), readBack);
}

void tst_DataManagement::tempoReadMasksStoredNibbles()
{
    // A device reply may carry bits above the nibble; only the low four of each byte count.
    QByteArray reply = m_data->imageData();
    reply[997] = 0x1F;
    reply[998] = 0x23;
    m_data->loadDeviceData(reply.constData(), reply.size());
    // 0x1F and 0x23 give the nibbles F and 3, so 0xF3 or 243.
    QCOMPARE(m_data->getWalkingSequencerInfo().value("seqTempo").toInt(), 0xF3);
}

void tst_DataManagement::nibbleHelpers()
{
    // The bits above the nibble are dropped: 0x1F counts as 0xF. The result must be unsigned,
    // since a signed byte would turn 0xF3 into -13.
    QCOMPARE(int(m_data->combineNibbles(0x1F, 0x03)), 0xF3);
    QCOMPARE(int(m_data->combineNibbles(char(0xFF), char(0xFF))), 0xFF);
    QCOMPARE(int(m_data->combineNibbles(0x0C, 0x08)), 200);
    char high = 0, low = 0;
    // 0xC8 is negative where char is signed, and a plain right shift would drag sign bits along;
    // the high part has to be exactly 0x0C.
    m_data->splitChar(char(0xC8), high, low);
    QCOMPARE(int(high), 0x0C);
    QCOMPARE(int(low), 0x08);
    m_data->splitChar(char(0xFF), high, low);
    QCOMPARE(int(high), 0x0F);
    QCOMPARE(int(low), 0x0F);
}

void tst_DataManagement::padColorKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QByteArray>("stored"); // empty: nothing written
    QTest::addColumn<Color>("baseColor");
    // Each channel is halved from 0..255 to 0..127, rounding down: 0xFF to 0x7F, 0x79 (121) to
    // 0x3C (60).
    QTest::newRow("orange") << "padRGB"
                            << "#FF7900" << hex("7F3C00") << Color{127, 60, 0};
    // The stored bytes stay black; only the base colour turns white.
    QTest::newRow("black") << "padRGB"
                           << "#000000" << hex("000000") << Color{127, 127, 127};
    QTest::newRow("grey") << "padRGB"
                          << "#808080" << hex("404040") << Color{127, 127, 127};
    // Stored are 8, 16 and 24. The base colour fits these values: times 127/24 they give 42.3,
    // 84.7 and 127, with fractions cut off.
    QTest::newRow("dim blue") << "padRGB"
                              << "#102030" << hex("081018") << Color{42, 84, 127};
    QTest::newRow("other key") << "padR"
                               << "#FF7900" << QByteArray() << Color{127, 0, 0};
}

void tst_DataManagement::padColorKey()
{
    QFETCH(QString, key);
    QFETCH(QString, color);
    QFETCH(QByteArray, stored);
    QFETCH(Color, baseColor);

    const QByteArray before = m_data->imageData();
    MessageCapture messages;
    m_data->setPadInfo(3, key, color);
    const int rgb = 9 + 3 * 7 + 4;
    QByteArray expected = before;
    if (!stored.isEmpty())
        expected.replace(rgb, 3, stored);
    QCOMPARE(m_data->imageData(), expected);
    QCOMPARE(m_data->padBaseColor(3), baseColor);
    // Pad 4 keeps its default red: setting one pad's colour must not touch its neighbour.
    QCOMPARE(m_data->padBaseColor(4), (Color{127, 0, 0}));
    // Checked before the next call, because the int overload logs a line too. The line appears
    // even for a key that writes nothing.
    QCOMPARE(messages.lines(),
             QStringList{QString("setPadInfo2  index: 3 \"%1\" \"%2\"").arg(key, color)});

    // The int overload never writes a colour byte.
    m_data->setPadInfo(3, "padR", 10);
    QCOMPARE(m_data->imageData(), expected);
}

void tst_DataManagement::sceneInterfaceOrder()
{
    // The scene interface: one signal and the public slots, in their fixed order.
    const QStringList expected = {"s_updateDate()",
                                  "initDefaultData()",
                                  "getPadInfo(int)",
                                  "setPadInfo(int,QString,int)",
                                  "setPadInfo(int,QString,QString)",
                                  "setPadBatch(int,QString,bool,QString,int)",
                                  "setPadBatchColor(int,QString)",
                                  "setCurveInten(QString,int)",
                                  "getBQMInfo(int)",
                                  "setBQMInfo(int,QString,int)",
                                  "setBQMBatch(int,QString,bool,QString,int)",
                                  "getClipperInfo(int)",
                                  "setClipperInfo(int,QString,int)",
                                  "setClipperBatch(int,QString,bool,QString,int)",
                                  "splitChar(char,char&,char&)",
                                  "combineNibbles(char,char)",
                                  "getWalkingBeltInfo(int)",
                                  "setWalkingBeltInfo(int,QString,int)",
                                  "getWalkingSequencerInfo()",
                                  "setWalkingSequencer(QString,int)",
                                  "setLum(int,float)",
                                  "getVerInfo()"};
    const QMetaObject& meta = DataManagement::staticMetaObject;
    QStringList actual;
    // methodOffset() skips what QObject brings. moc lists signals before slots, each in the order
    // of declaration, and normalises types, so const QString& appears as QString. A default
    // argument would add an entry of its own.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        QCOMPARE(meta.method(i).access(), QMetaMethod::Public);
        actual << QString::fromLatin1(meta.method(i).methodSignature());
    }
    QCOMPARE(actual, expected);
}

// ---- Version and device replies -------------------------------------------------------------

void tst_DataManagement::versionInfo()
{
    QCOMPARE(m_data->getVerInfo(), (QVariantList{1, 0, 0}));
    QSignalSpy updated(m_data, &DataManagement::s_updateDate);
    m_data->setVerInfo("\x02\x07\x11", 3);
    QCOMPARE(m_data->getVerInfo(), (QVariantList{2, 7, 17}));
    m_data->setVerInfo("\xFF", 1); // missing bytes become 0, read back signed
    QCOMPARE(m_data->getVerInfo(), (QVariantList{-1, 0, 0}));
    m_data->setVerInfo("\x01\x02\x03\x04\x05", 5); // only three are taken
    QCOMPARE(m_data->getVerInfo(), (QVariantList{1, 2, 3}));
    // A null pointer must not be read even with a length of 3; the version becomes all zeros.
    m_data->setVerInfo(nullptr, 3);
    QCOMPARE(m_data->getVerInfo(), (QVariantList{0, 0, 0}));
    QCOMPARE(updated.count(), 0);
}

void tst_DataManagement::loadDeviceData_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("copied");
    // One byte less than the length is copied, 1007 at most, so the last byte of a full reply
    // never reaches the image.
    QTest::newRow("full reply") << 1008 << 1007;
    QTest::newRow("10 bytes") << 10 << 9;
    QTest::newRow("5000 bytes") << 5000 << 1007;
    QTest::newRow("1 byte") << 1 << 0;
    QTest::newRow("0 bytes") << 0 << 0;
    // A negative length counts as empty, and the signal still comes once.
    QTest::newRow("negative") << -3 << 0;
}

void tst_DataManagement::loadDeviceData()
{
    QFETCH(int, length);
    QFETCH(int, copied);

    // A recognisable reply: every byte differs from its neighbours and from the defaults.
    QByteArray reply(qMax(length, 0), '\0');
    // Neighbours differ by 7 modulo 128, and the mask keeps the values below 0x80.
    for (int i = 0; i < reply.size(); ++i)
        reply[i] = char((i * 7 + 3) & 0x7F);
    if (reply.size() > 1)
        reply[1] = 0x02;

    QSignalSpy updated(m_data, &DataManagement::s_updateDate);
    m_data->loadDeviceData(reply.constData(), length);

    QCOMPARE(m_data->imageData().size(), 1008);
    // Positions that were not copied are expected as 0, not as the defaults set by init(), so
    // loading has to clear the image.
    QByteArray expected(1008, '\0');
    expected.replace(0, copied, reply.left(copied));
    QCOMPARE(m_data->imageData(), expected);
    QCOMPARE(updated.count(), 1);

    // Offsets 13 to 15 are pad 0's colour bytes. When the reply is too short to reach them they
    // are 0, and the base colour is white.
    const QByteArray pad0 = expected.mid(13, 3);
    QCOMPARE(m_data->padBaseColor(0),
             DataManagement::normalizeColor(qint8(pad0[0]), qint8(pad0[1]), qint8(pad0[2])));
}

// Runs with a QCoreApplication and so needs no display.
QTEST_GUILESS_MAIN(tst_DataManagement)
#include "tst_DataManagement.moc"
