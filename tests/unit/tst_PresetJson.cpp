/*
 * Checks the JSON form of a preset in both directions. toJson turns an image into text, fromJson
 * turns text into an image, and SettingNames gives the position, range and display of each setting
 * for building and inspecting images. The tests cover a lossless round trip, the values and order
 * a reader sees, the freedoms allowed in a hand-edited document, and refusals that name the
 * setting at fault. Edited and broken documents come from BadPresetDocuments, which
 * tst_PresetSession uses too.
 */
#include "model/DataManagement.h"
#include "model/PresetFile.h"
#include "model/PresetJson.h"
#include "model/SettingNames.h"
#include "support/BadPresetDocuments.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Setting = SettingNames::Setting;

namespace {

QByteArray defaultImage()
{
    DataManagement data;
    data.initDefaultData();
    return data.imageData();
}

/// Every setting at the top of its range: channel 16, number 127, the last label, tempo 240,
/// switches on, colours 127, 127, 127; the reserved byte 127.
QByteArray upperBoundImage()
{
    QByteArray image(1008, '\0');
    for (const Setting& setting : SettingNames::all()) {
        const int top = setting.maximum;
        // For a colour, maximum is the top of one channel, so it is repeated for all three: 127
        // becomes 0x7F7F7F. Other settings take the number as it is.
        SettingNames::write(
            image, setting,
            setting.display == SettingNames::Display::Colour ? (top << 16 | top << 8 | top) : top);
    }
    return image;
}

// Follows the keys one level at a time. A missing key, or a step into something that is not an
// object, ends as Undefined, which then fails the comparison instead of stopping the test.
QJsonValue valueAt(const QJsonObject& document, const QStringList& path)
{
    QJsonValue value = document;
    for (const QString& key : path)
        value = value.toObject().value(key);
    return value;
}

} // namespace

class tst_PresetJson : public QObject
{
    Q_OBJECT
private slots:
    void upperBoundImageIsWhatItSays();
    void roundTripGivesTheSamePreset_data();
    void roundTripGivesTheSamePreset();
    void documentShowsSettingsAsPeopleReadThem_data();
    void documentShowsSettingsAsPeopleReadThem();
    void documentKeepsTheTablesOrder();
    void noteNameBesideIsNotRead();
    void settingNamedFromFurtherOutIsRead_data();
    void settingNamedFromFurtherOutIsRead();
    void colourTakesHalfOfEachChannel();
    void badDocumentIsRefusedByName_data();
    void badDocumentIsRefusedByName();
    void statusByteCannotBeExported();
};

void tst_PresetJson::upperBoundImageIsWhatItSays()
{
    const QByteArray image = upperBoundImage();
    QCOMPARE(image.mid(9, 7).toHex(' '), QByteArray("02 7f 10 01 7f 7f 7f")); // pad 1
    // The tail of the settings. The sequencer's tempo is split into two nibbles, high one first:
    // 0f 00 is 15 x 16 + 0 = 240. The last byte is the reserved one.
    QCOMPARE(image.mid(997, 10).toHex(' '), QByteArray("0f 00 01 05 0f 00 07 09 13 7f"));
}

void tst_PresetJson::roundTripGivesTheSamePreset_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("default") << defaultImage();
    QTest::newRow("upper bounds") << upperBoundImage();
}

void tst_PresetJson::roundTripGivesTheSamePreset()
{
    QFETCH(QByteArray, image);
    QString error;
    // An empty result means failure, with the cause in error.
    const QByteArray json = PresetJson::toJson(image, &error);
    QVERIFY2(!json.isEmpty(), qPrintable(error));

    QByteArray back;
    QStringList errors;
    QVERIFY2(PresetJson::fromJson(json, &back, &errors), qPrintable(errors.join('\n')));
    // Compared as the records that would be saved, which is what a preset has to keep.
    QCOMPARE(PresetFile::buildRecord(back).toHex(' '), PresetFile::buildRecord(image).toHex(' '));
}

void tst_PresetJson::documentShowsSettingsAsPeopleReadThem_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("format version") << QStringList{"formatVersion"} << QJsonValue(1);
    QTest::newRow("curve") << QStringList{"velocity", "curve"} << QJsonValue("lin");
    // Bank B's pad 5 is the 21st pad, and the defaults count up from 36 at the first: 36 + 20 =
    // 56. In the next row 56 % 12 = 8 is G# and 56 / 12 - 1 = 3 the octave.
    QTest::newRow("note") << QStringList{"bank B", "pad 5", "note"} << QJsonValue(56);
    QTest::newRow("note name") << QStringList{"bank B", "pad 5", "note name"} << QJsonValue("G#3");
    QTest::newRow("channel") << QStringList{"bank A", "knob 3", "channel"} << QJsonValue(1);
    // Stored as 90, 0, 0 and shown doubled: 180 is b4.
    QTest::newRow("colour") << QStringList{"bank A", "pad 1", "colour"} << QJsonValue("#b40000");
    QTest::newRow("button mode") << QStringList{"bank A", "fader 1", "button M", "mode"}
                                 << QJsonValue("toggle");
    QTest::newRow("transport") << QStringList{"transport", "record", "number"} << QJsonValue(99);
    QTest::newRow("switch") << QStringList{"sequencer", "rec marquee"} << QJsonValue(false);
    QTest::newRow("tempo") << QStringList{"note repeat", "tempo"} << QJsonValue(120);
    QTest::newRow("gate") << QStringList{"note repeat", "gate"} << QJsonValue("50%");
}

void tst_PresetJson::documentShowsSettingsAsPeopleReadThem()
{
    QFETCH(QStringList, path);
    QFETCH(QJsonValue, value);
    QString error;
    const QJsonObject document =
        QJsonDocument::fromJson(PresetJson::toJson(defaultImage(), &error)).object();
    // QJsonValue compares the type as well, so a number written as a string would fail.
    QCOMPARE(valueAt(document, path), value);
}

void tst_PresetJson::documentKeepsTheTablesOrder()
{
    QString error;
    const QByteArray json = PresetJson::toJson(defaultImage(), &error);
    // Looks at the raw text because QJsonObject sorts its keys: once parsed, "pad 10" would come
    // before "pad 2" whatever the document said.
    QVERIFY(json.startsWith("{\n    \"formatVersion\": 1,\n    \"velocity\": {\n"));
    QVERIFY(json.indexOf("\"pad 2\"") < json.indexOf("\"pad 10\""));
    QVERIFY(json.indexOf("\"bank A\"") < json.indexOf("\"bank B\""));
    QVERIFY(json.indexOf("\"note\": 36") < json.indexOf("\"note name\": \"C2\""));
}

void tst_PresetJson::noteNameBesideIsNotRead()
{
    QJsonObject document = BadPresetDocuments::defaultDocument();
    // Changes the number but leaves "G#3" beside it, although 62 is D4. The mismatch is no error,
    // and the number wins.
    document = BadPresetDocuments::changed(document, {"bank B", "pad 5", "note"}, 62);
    QByteArray image;
    QStringList errors;
    QVERIFY2(PresetJson::fromJson(BadPresetDocuments::text(document), &image, &errors),
             qPrintable(errors.join('\n')));
    QCOMPARE(SettingNames::read(image, *SettingNames::find("bank B / pad 5 / note")), 62);
}

void tst_PresetJson::settingNamedFromFurtherOutIsRead_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("movedTo");
    // A setting, or a whole group, taken out of its place and named from further out.
    QTest::newRow("setting in its bank")
        << QStringList{"bank B", "pad 5", "note"} << QStringList{"bank B", "pad 5 / note"};
    QTest::newRow("setting at the top")
        << QStringList{"bank B", "pad 5", "note"} << QStringList{"bank B / pad 5 / note"};
    QTest::newRow("group at the top")
        << QStringList{"bank B", "pad 5"} << QStringList{"bank B / pad 5"};
}

void tst_PresetJson::settingNamedFromFurtherOutIsRead()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, movedTo);
    // Moves a value other than the default 56, so that a setting that was silently passed over
    // could not look as if it had been read.
    QJsonObject document = BadPresetDocuments::changed(BadPresetDocuments::defaultDocument(),
                                                       {"bank B", "pad 5", "note"}, 62);
    // Taken before the next step removes it from its old place. In the group row this is the whole
    // pad, with all its settings.
    const QJsonValue moved = valueAt(document, path);
    document = BadPresetDocuments::changed(document, path, QJsonValue::Undefined);
    document = BadPresetDocuments::changed(document, movedTo, moved);
    QByteArray image;
    QStringList errors;
    QVERIFY2(PresetJson::fromJson(BadPresetDocuments::text(document), &image, &errors),
             qPrintable(errors.join('\n')));
    QCOMPARE(SettingNames::read(image, *SettingNames::find("bank B / pad 5 / note")), 62);
}

void tst_PresetJson::colourTakesHalfOfEachChannel()
{
    const QJsonObject document = BadPresetDocuments::changed(
        BadPresetDocuments::defaultDocument(), {"bank C", "pad 2", "colour"}, "#FE7901");
    QByteArray image;
    QStringList errors;
    QVERIFY2(PresetJson::fromJson(BadPresetDocuments::text(document), &image, &errors),
             qPrintable(errors.join('\n')));
    const Setting& colour = *SettingNames::find("bank C / pad 2 / colour");
    // Halving drops the lowest bit: FE (254) gives 7f, 79 (121) gives 3c, and 01 gives 00.
    QCOMPARE(image.mid(colour.offset, 3).toHex(' '), QByteArray("7f 3c 00"));
}

void tst_PresetJson::badDocumentIsRefusedByName_data()
{
    BadPresetDocuments::addRows();
}

void tst_PresetJson::badDocumentIsRefusedByName()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, expected);

    // A marker value: a refused document must leave the caller's image as it was, not partly
    // filled.
    QByteArray image = "untouched";
    QStringList errors;
    QVERIFY(!PresetJson::fromJson(document, &image, &errors));
    QCOMPARE(image, QByteArray("untouched"));
    // Each row has one fault and must yield one message, without further errors following from it.
    QCOMPARE(errors.size(), 1);
    for (const QString& text : expected)
        QVERIFY2(errors.first().contains(text), qPrintable(errors.first()));
}

void tst_PresetJson::statusByteCannotBeExported()
{
    QByteArray image = defaultImage();
    // Pads start at image byte 9 and take 7 bytes each, with the number second: 9 + 20 x 7 + 1 =
    // 150 is the note of bank B's pad 5. 0x80 is one above the highest value a setting may have.
    image[150] = char(0x80);
    QString error;
    QVERIFY(PresetJson::toJson(image, &error).isEmpty());
    QVERIFY2(error.startsWith("bank B / pad 5 / note:"), qPrintable(error));

    image = defaultImage();
    // Byte 997 is the high nibble of the sequencer's tempo. 0x17 is below 0x80 but above 15, so
    // the 7-bit limit alone would let it through.
    image[997] = 0x17; // a tempo nibble with a bit above its four
    QVERIFY(PresetJson::toJson(image, &error).isEmpty());
    QVERIFY2(error.startsWith("sequencer / tempo:"), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_PresetJson)
#include "tst_PresetJson.moc"
