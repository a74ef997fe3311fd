/*
 * Checks the batch setters of DataManagement, which change a whole bank of pads, knobs or faders
 * at once, along with the curve and intensity setter. Each test starts from the default image,
 * works out the expected bytes by offset, calls the setter and compares the complete image, so a
 * stray write anywhere shows up. Most also count the update signals and compare the debug lines.
 * The _data functions supply the rows for the test of the same name.
 */
#include "model/DataManagement.h"
#include "support/Bytes.h"
#include "support/MessageCapture.h"

#include <QSignalSpy>
#include <QtTest>

using Color = DataManagement::Color;

namespace {

// Selects the image region and the batch setter that a fill() row exercises.
enum class Control
{
    Pad,
    Knob,
    Fader
};

// Where the records of one control kind lie in the image: the first record's offset, the bytes per
// record and the records per bank.
struct ControlShape
{
    int offset;
    int recordSize;
    int perBank;
};

// The regions follow one another without gaps: 64 pads of 7 bytes from 9 end at 457, and 32 knobs
// of 7 bytes from there end at 681. A wrong number here would make fill() expect changes in
// another control's record.
ControlShape shapeOf(Control control)
{
    switch (control) {
    case Control::Pad:
        return {9, 7, 16};
    case Control::Knob:
        return {457, 7, 8};
    case Control::Fader:
        break;
    }
    return {681, 19, 4};
}

QByteArray repeated(int value, int count)
{
    return QByteArray(count, char(value & 255));
}

// Builds a run of values reduced to their low 8 bits, as the image stores them: counting(-5, 1,
// 16) gives 251 to 255 and then 0 to 10.
QByteArray counting(int first, int step, int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result.append(char((first + step * i) & 255));
    return result;
}

} // namespace

// Lets Control be a column type in the test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Control)

class tst_BatchEditing : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the changes
    // of another.
    void init();

    void fill_data();
    void fill();
    void bankOutOfRange_data();
    void bankOutOfRange();
    void color();
    void brightness_data();
    void brightness();
    void blackBatchColorKeepsWhiteBase();
    void curveIntensity_data();
    void curveIntensity();

private:
    QScopedPointer<DataManagement> m_data;
};

void tst_BatchEditing::init()
{
    m_data.reset(new DataManagement);
    m_data->initDefaultData();
}

void tst_BatchEditing::fill_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("isDes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("types");  // type byte of each control of the bank
    QTest::addColumn<int>("field");         // record byte that changes besides the type, or -1
    QTest::addColumn<QByteArray>("values"); // that byte of each control of the bank
    QTest::addColumn<int>("padLines");      // "setPadInfo1 " lines written

    const QByteArray none;
    // Sixteen pads from 36 upwards end at 51. Byte 0 of a record is the type and byte 1 the data.
    QTest::newRow("pad note ascending") << Control::Pad << 1 << "note" << false << "padData" << 36
                                        << repeated(0, 16) << 1 << counting(36, 1, 16) << 0;
    // Pad 10 of the bank reaches 0, and the five after it stay there instead of going negative.
    QTest::newRow("pad descending floors at 0")
        << Control::Pad << 2 << "note" << true << "padData" << 10 << repeated(0, 16) << 1
        << (counting(10, -1, 11) + repeated(0, 5)) << 0;
    // The eighth pad reaches 127 and the other eight repeat it.
    QTest::newRow("pad cc ascending caps at 127")
        << Control::Pad << 1 << "cc" << false << "padData" << 120 << repeated(1, 16) << 1
        << (counting(120, 1, 8) + repeated(127, 8)) << 0;
    // Only the lower limit applies when descending: 300 down to 285 is stored as 44 down to 29.
    QTest::newRow("pad descending has no upper bound")
        << Control::Pad << 4 << "note" << true << "padData" << 300 << repeated(0, 16) << 1
        << counting(300, -1, 16) << 0;
    // Only the upper limit applies when ascending, so -5 is stored as 251 and not raised to 0.
    QTest::newRow("pad ascending has no lower bound")
        << Control::Pad << 3 << "note" << false << "padData" << -5 << repeated(0, 16) << 1
        << counting(-5, 1, 16) << 0;
    // Keys other than the data key give each pad the same value, with no counting, and write one
    // debug line per pad.
    QTest::newRow("pad pc channel through the single setter")
        << Control::Pad << 3 << "pc" << false << "padCh" << 10 << repeated(2, 16) << 2
        << repeated(10, 16) << 16;
    // Mode "cc" alone would give type 1; the value 2 replaces it. With field -1 no other byte may
    // change.
    QTest::newRow("pad type key wins over mode") << Control::Pad << 1 << "cc" << false << "padtype"
                                                 << 2 << repeated(2, 16) << -1 << none << 16;
    // Mode names are case-sensitive: "CC" is not "cc" and falls back to type 0, while the key is
    // still written.
    QTest::newRow("pad unknown mode writes type 0")
        << Control::Pad << 2 << "CC" << false << "padMode" << 1 << repeated(0, 16) << 3
        << repeated(1, 16) << 16;
    // The type from the mode is stored even though the key matches nothing, and the 16 debug lines
    // still appear.
    QTest::newRow("pad unknown key writes only the type")
        << Control::Pad << 2 << "pc" << false << "nonsense" << 9 << repeated(2, 16) << -1 << none
        << 16;
    QTest::newRow("pad colour key is not writable")
        << Control::Pad << 1 << "note" << false << "padR" << 9 << repeated(0, 16) << -1 << none
        << 16;

    // A knob bank has 8 records, and "pitch" is type 2 here.
    QTest::newRow("knob pitch msb max") << Control::Knob << 4 << "pitch" << false << "bqmMsbMax"
                                        << 100 << repeated(2, 8) << 6 << repeated(100, 8) << 0;
    // The cap at 127 holds for knobs too: 124 to 127, then four times 127.
    QTest::newRow("knob chn ascending")
        << Control::Knob << 2 << "chn" << false << "bqmData" << 124 << repeated(1, 8) << 1
        << (counting(124, 1, 4) + repeated(127, 4)) << 0;
    // "pc" is a pad mode that knobs do not know, so they get type 0; the values run 3, 2, 1, 0 and
    // stay at 0.
    QTest::newRow("knob pad mode names are type 0")
        << Control::Knob << 1 << "pc" << true << "bqmData" << 3 << repeated(0, 8) << 1
        << (counting(3, -1, 4) + repeated(0, 4)) << 0;
    QTest::newRow("knob type key wins") << Control::Knob << 3 << "chn" << false << "bqmType" << 2
                                        << repeated(2, 8) << -1 << none << 0;
    // A pad key means nothing to a knob, so just the type changes.
    QTest::newRow("knob unknown key") << Control::Knob << 3 << "pitch" << false << "padData" << 9
                                      << repeated(2, 8) << -1 << none << 0;

    // Four faders make a bank, and the floor at 0 is reached by the third.
    QTest::newRow("fader chn descending") << Control::Fader << 3 << "chn" << true << "clipperData"
                                          << 2 << repeated(1, 4) << 1 << bytes({2, 1, 0, 0}) << 0;
    QTest::newRow("fader M button mode") << Control::Fader << 2 << "cc" << false << "clipperAtMode0"
                                         << 0 << repeated(0, 4) << 10 << repeated(0, 4) << 0;
    // Byte 16 lies far into the 19-byte fader record, and the value is the same for the four
    // faders since button data does not count up.
    QTest::newRow("fader R button data")
        << Control::Fader << 1 << "pitch" << false << "clipperAtData2" << 77 << repeated(2, 4) << 16
        << repeated(77, 4) << 0;
    // "note" is no fader mode, which gives type 0, but the data still counts 0 to 3.
    QTest::newRow("fader unknown mode") << Control::Fader << 4 << "note" << false << "clipperData"
                                        << 0 << repeated(0, 4) << 1 << counting(0, 1, 4) << 0;
}

void tst_BatchEditing::fill()
{
    QFETCH(Control, control);
    QFETCH(int, bank);
    QFETCH(QString, mode);
    QFETCH(bool, isDes);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QByteArray, types);
    QFETCH(int, field);
    QFETCH(QByteArray, values);
    QFETCH(int, padLines);

    const ControlShape shape = shapeOf(control);
    QByteArray expected = m_data->imageData();
    for (int p = 0; p < shape.perBank; ++p) {
        // Banks count from 1 and records from 0. For the first knob of bank 4 this is 457 + 24 * 7
        // = 625, and its byte 6 is at 631.
        const int record = shape.offset + ((bank - 1) * shape.perBank + p) * shape.recordSize;
        expected[record] = types.at(p);
        if (field >= 0)
            expected[record + field] = values.at(p);
    }

    // Created after init(), so signals sent while the defaults were loaded are not counted.
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    if (control == Control::Pad)
        m_data->setPadBatch(bank, mode, isDes, key, value);
    else if (control == Control::Knob)
        m_data->setBQMBatch(bank, mode, isDes, key, value);
    else
        m_data->setClipperBatch(bank, mode, isDes, key, value);

    // The whole image: the other banks and the other fields stay as they were.
    QCOMPARE(m_data->imageData().toHex(' '), expected.toHex(' '));
    // A batch announces itself once, not once per control.
    QCOMPARE(updated.count(), 1);
    const QStringList lines = messages.lines();
    QCOMPARE(lines.size(), padLines);
    for (int p = 0; p < padLines; ++p) {
        // The index runs over the banks: bank 3 logs pads 32 to 47.
        QCOMPARE(lines.at(p), QString("setPadInfo1  index: %1 \"%2\" %3")
                                  .arg((bank - 1) * 16 + p)
                                  .arg(key)
                                  .arg(value));
    }
}

void tst_BatchEditing::bankOutOfRange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("bank");
    for (const char* operation :
         {"setPadBatch", "setBQMBatch", "setClipperBatch", "setPadBatchColor", "setLum"}) {
        // 0 and 5 lie just outside the valid banks 1 to 4, and -1 covers negative numbers.
        for (int bank : {0, 5, -1})
            QTest::addRow("%s %d", operation, bank) << QString(operation) << bank;
    }
}

// The other arguments are valid, so the bank alone can cause the refusal. A refused call must
// leave the image alone, send no signal and log exactly one line.
void tst_BatchEditing::bankOutOfRange()
{
    QFETCH(QString, operation);
    QFETCH(int, bank);
    const QByteArray before = m_data->imageData();
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    if (operation == "setPadBatch")
        m_data->setPadBatch(bank, "cc", false, "padData", 1);
    else if (operation == "setBQMBatch")
        m_data->setBQMBatch(bank, "chn", false, "bqmData", 1);
    else if (operation == "setClipperBatch")
        m_data->setClipperBatch(bank, "chn", false, "clipperData", 1);
    else if (operation == "setPadBatchColor")
        m_data->setPadBatchColor(bank, "#FF7900");
    else
        m_data->setLum(bank, 0.5f);
    QCOMPARE(m_data->imageData(), before);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(messages.lines(),
             QStringList{operation + ": bank out of range " + QString::number(bank)});
}

void tst_BatchEditing::color()
{
    // Colour parts are halved to 7 bits: FF, 79 and 00 are 255, 121 and 0, and become 127, 60 and
    // 0. They sit in bytes 4 to 6 of a pad record.
    QByteArray expected = m_data->imageData();
    for (int pad = 16; pad < 32; ++pad)
        expected.replace(9 + pad * 7 + 4, 3, bytes({127, 60, 0}));

    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    m_data->setPadBatchColor(2, "#FF7900");

    QCOMPARE(m_data->imageData().toHex(' '), expected.toHex(' '));
    for (int pad = 16; pad < 32; ++pad)
        QCOMPARE(m_data->padBaseColor(pad), (Color{127, 60, 0}));
    // The pads on either side of bank 2 keep their default red and blue, which catches a range
    // that is off by one.
    QCOMPARE(m_data->padBaseColor(15), (Color{127, 0, 0}));
    QCOMPARE(m_data->padBaseColor(32), (Color{0, 0, 127}));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(messages.lines(), QStringList{"setPadBatchColor  bank: 2 color \"#FF7900\""});
}

void tst_BatchEditing::brightness_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("color"); // given to the bank first; empty: the defaults
    QTest::addColumn<QList<float>>("steps");
    QTest::addColumn<QByteArray>("rgb");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("default red to full")
        << 1 << "" << QList<float>{1.0f} << bytes({127, 0, 0}) << "setLum  bank: 1 value 1";
    // Products are cut, not rounded: 127 * 0.7 = 88.9 is stored as 88.
    QTest::newRow("red 0.7") << 1 << "" << QList<float>{0.7f} << bytes({88, 0, 0})
                             << "setLum  bank: 1 value 0.7";
    QTest::newRow("red 0.01") << 1 << "" << QList<float>{0.01f} << bytes({1, 0, 0})
                              << "setLum  bank: 1 value 0.01";
    QTest::newRow("yellow 0.5") << 4 << "" << QList<float>{0.5f} << bytes({63, 63, 0})
                                << "setLum  bank: 4 value 0.5";
    // At 0 the stored colour is black, so getting blue back at 1 shows that scaling starts from
    // the base colour and not from the stored bytes.
    QTest::newRow("0 keeps the hue")
        << 3 << "" << QList<float>{0.0f, 1.0f} << bytes({0, 0, 127}) << "setLum  bank: 3 value 1";
    QTest::newRow("0.5 then 1") << 2 << "" << QList<float>{0.5f, 1.0f} << bytes({0, 127, 0})
                                << "setLum  bank: 2 value 1";
    // The factor is not capped: 127 * 2 = 254 still fits a byte but no longer 7 bits.
    QTest::newRow("above 1 leaves 7 bits")
        << 1 << "" << QList<float>{2.0f} << bytes({254, 0, 0}) << "setLum  bank: 1 value 2";
    // Full-brightness 127, 100, 0. A product in double precision truncates 100 x 0.29f
    // (28.99999917) to 28 where the single-precision product rounds to 29; with the value
    // taken as the double 0.53, 100 x 0.53 gives 53 where 100 x 0.53f gives 52.
    QTest::newRow("single-precision product, 0.29")
        << 2 << "#FEC800" << QList<float>{0.29f} << bytes({36, 29, 0})
        << "setLum  bank: 2 value 0.29";
    QTest::newRow("single-precision product, 0.53")
        << 3 << "#FEC800" << QList<float>{0.53f} << bytes({67, 52, 0})
        << "setLum  bank: 3 value 0.53";
}

void tst_BatchEditing::brightness()
{
    QFETCH(int, bank);
    QFETCH(QString, color);
    QFETCH(QList<float>, steps);
    QFETCH(QByteArray, rgb);
    QFETCH(QString, lastLine);

    // The colour is set before the expected image, the base colours and the signal spy are taken,
    // so that call is not part of what is measured.
    if (!color.isEmpty())
        m_data->setPadBatchColor(bank, color);
    QByteArray expected = m_data->imageData();
    const int first = (bank - 1) * 16;
    for (int pad = first; pad < first + 16; ++pad)
        expected.replace(9 + pad * 7 + 4, 3, rgb);
    QVector<Color> baseBefore;
    for (int pad = 0; pad < 64; ++pad)
        baseBefore << m_data->padBaseColor(pad);

    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    for (float step : steps)
        m_data->setLum(bank, step);

    QCOMPARE(m_data->imageData().toHex(' '), expected.toHex(' '));
    // Each setLum() call sends its own signal.
    QCOMPARE(updated.count(), steps.size());
    QCOMPARE(messages.lines().last(), lastLine);
    // Brightness may change the stored bytes but not the base colours, in this bank or another.
    for (int pad = 0; pad < 64; ++pad)
        QCOMPARE(m_data->padBaseColor(pad), baseBefore.at(pad));
}

// Scaling black would give black at any brightness. The stored bytes do become 0, but the base is
// white, so 0.5 afterwards gives 127 * 0.5 = 63.5, stored as 63 in each part.
void tst_BatchEditing::blackBatchColorKeepsWhiteBase()
{
    m_data->setPadBatchColor(1, "#000000");
    QCOMPARE(m_data->imageData().mid(9 + 4, 3), bytes({0, 0, 0}));
    m_data->setLum(1, 0.5f);
    for (int pad = 0; pad < 16; ++pad)
        QCOMPARE(m_data->imageData().mid(9 + pad * 7 + 4, 3), bytes({63, 63, 63}));
}

void tst_BatchEditing::curveIntensity_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("stored");
    QTest::newRow("curve") << "curve" << 3 << 7 << 3;
    QTest::newRow("intensity") << "intensity" << 100 << 8 << 100;
    // 300 - 256 = 44: the value is reduced to a byte, not capped.
    QTest::newRow("low 8 bits") << "intensity" << 300 << 8 << 44;
    // Offset -1 marks a key that must leave the image unchanged.
    QTest::newRow("scene key is not this key") << "curveType" << 1 << -1 << 0;
    QTest::newRow("unknown") << "gain" << 1 << -1 << 0;
}

void tst_BatchEditing::curveIntensity()
{
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(int, stored);
    QByteArray expected = m_data->imageData();
    if (offset >= 0)
        expected[offset] = char(stored);
    QSignalSpy updated(m_data.data(), &DataManagement::s_updateDate);
    MessageCapture messages;
    m_data->setCurveInten(key, value);
    QCOMPARE(m_data->imageData(), expected);
    // Unlike the batch setters, this one sends no update signal, even when it stores a value.
    QCOMPARE(updated.count(), 0);
    // The line is written for unknown keys as well.
    QCOMPARE(messages.lines(),
             QStringList{QString("setCurveInten  valueType: \"%1\" value %2").arg(key).arg(value)});
}

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_BatchEditing)
#include "tst_BatchEditing.moc"
