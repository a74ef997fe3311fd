/*
 * Compares two device images setting by setting and checks the differences reported: which ones,
 * in what order and as what text. Both images come from default data, altered through the setters
 * or byte by byte, so default values appear in the expected texts. Header and end bytes must not
 * count.
 */
#include "model/DataManagement.h"
#include "model/SettingsDiff.h"
#include "support/MessageCapture.h"

#include <QtTest>

namespace {

QByteArray defaultImage()
{
    DataManagement data;
    data.initDefaultData();
    return data.imageData();
}

QStringList lines(const QVector<SettingsDiff::Difference>& differences)
{
    QStringList result;
    for (const SettingsDiff::Difference& difference : differences)
        result << difference.line();
    return result;
}

} // namespace

class tst_SettingsDiff : public QObject
{
    Q_OBJECT
private slots:
    void equalImagesHaveNoDifference();
    void differencesByNameInImageOrder();
    void knobTypeRule_data();
    void knobTypeRule();
    void strayBitsOfATempoDiffer();
};

void tst_SettingsDiff::equalImagesHaveNoDifference()
{
    QByteArray other = defaultImage();
    other[1] = 0x02; // a device reply's own header
    // Byte 1007 is the end byte. Like byte 1 it lies outside the settings at 7 to 1006, so a
    // change there is no difference.
    other[1007] = 0;
    QVERIFY(SettingsDiff::compare(defaultImage(), other).isEmpty());
}

void tst_SettingsDiff::differencesByNameInImageOrder()
{
    MessageCapture setterLines; // the setters log every call
    DataManagement data;
    data.initDefaultData();
    data.setWalkingSequencer("NoteRepeatTempo", 96);
    // The calls are not in image order. They write at 1001, 150, 13 and 993, and the result must
    // come in offset order: 13, 150, 993, 1001. Pad index 20 is bank B, pad 5.
    data.setPadInfo(20, "padData", 62);
    data.setPadInfo(0, "padRGB", QString("#000000"));
    data.setWalkingBeltInfo(2, "wbtype", 1);

    QCOMPARE(
        lines(SettingsDiff::compare(defaultImage(), data.imageData())),
        (QStringList{"bank A / pad 1 / colour: #b40000 -> #000000",
                     "bank B / pad 5 / note: 56 (G#3) -> 62 (D4)",
                     "transport / record / type: cc -> mmc", "note repeat / tempo: 120 -> 96"}));
}

void tst_SettingsDiff::knobTypeRule_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("differences");

    // Knobs store what they show: pitch bend (2) and channel pressure (1) are two settings.
    QTest::newRow("knob pitch bend held as channel pressure") << "knob" << 2 << 1 << 1;
    QTest::newRow("knob channel pressure held as pitch bend") << "knob" << 1 << 2 << 1;
    QTest::newRow("knob pitch bend held as pitch bend") << "knob" << 2 << 2 << 0;
    QTest::newRow("knob cc held as channel pressure") << "knob" << 0 << 1 << 1;
    QTest::newRow("fader pitch bend held as channel pressure") << "fader" << 2 << 1 << 1;
}

void tst_SettingsDiff::knobTypeRule()
{
    QFETCH(QString, control);
    QFETCH(int, sent);
    QFETCH(int, held);
    QFETCH(int, differences);

    DataManagement sentData;
    DataManagement heldData;
    sentData.initDefaultData();
    heldData.initDefaultData();
    if (control == "knob") {
        // Both sides go through the same setter, so a setter that merged types 1 and 2 would lose
        // the difference here.
        sentData.setBQMInfo(13, "bqmType", sent);
        heldData.setBQMInfo(13, "bqmType", held);
    } else {
        sentData.setClipperInfo(5, "clipperType", sent);
        heldData.setClipperInfo(5, "clipperType", held);
    }
    QCOMPARE(SettingsDiff::compare(sentData.imageData(), heldData.imageData()).size(), differences);
}

void tst_SettingsDiff::strayBitsOfATempoDiffer()
{
    QByteArray other = defaultImage();
    // A tempo byte holds its value in the low four bits, and 0x10 sets one above them. The
    // difference must be found in the raw bytes, since the tempo itself may read the same.
    other[997] = char(other.at(997) | 0x10);
    const auto differences = SettingsDiff::compare(defaultImage(), other);
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences.first().setting->name, QString("sequencer / tempo"));
}

QTEST_GUILESS_MAIN(tst_SettingsDiff)
#include "tst_SettingsDiff.moc"
