/*
 * Checks the rules for a firmware description: which of two dotted versions is newer, what reading
 * a JSON object fills in, clears or keeps, which file names are accepted, and how a file's hash
 * and size are held against the description. Most tests come in pairs: Qt Test calls the slot
 * ending in _data first to build a table, then runs its partner once per row, which fetches the
 * columns by name. Each run builds its own description or calls a static function, so no state
 * passes between rows.
 */
#include "firmware/FirmwareDescription.h"

#include <QCryptographicHash>
#include <QtTest>

class tst_FirmwareDescription : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table by name, the test's own name plus _data. Rename the two together, or
    // the test runs without its rows and its fetches fail.
    void comparesVersions_data();
    void comparesVersions();
    void readsDescription_data();
    void readsDescription();
    void keepsTheEarlierVersionWhenNoneIsGiven();
    void refusesNamesThatAreNotPlainFiles_data();
    void refusesNamesThatAreNotPlainFiles();
    void checksTheHashOnlyWhenOneIsNamed_data();
    void checksTheHashOnlyWhenOneIsNamed();
    void checksTheSizeOnlyWhenOneIsNamed_data();
    void checksTheSizeOnlyWhenOneIsNamed();
};

void tst_FirmwareDescription::comparesVersions_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");

    QTest::newRow("patch newer") << "1.0.3"
                                 << "1.0.4" << true;
    QTest::newRow("older offer") << "1.2.0"
                                 << "1.1.5" << false;
    QTest::newRow("same") << "1.0.3"
                          << "1.0.3" << false;
    // Comparison stops where the shorter version ends: 1 equals 1, 0 equals 0, and the last 1 has
    // no partner, so the offer does not count as newer.
    QTest::newRow("only two pairs compared") << "1.0"
                                             << "1.0.1" << false;
    QTest::newRow("first pair decides") << "1.9.9"
                                        << "2.0.0" << true;
    QTest::newRow("first pair decides older") << "2.0.0"
                                              << "1.9.9" << false;
    // An empty version has no parts and so no pair to compare. An unknown current version
    // therefore does not make an offer newer.
    QTest::newRow("no current version") << ""
                                        << "1.0.4" << false;
    QTest::newRow("no offered version") << "1.0.3"
                                        << "" << false;
    // With the empty part dropped, 1..0.3 reads as 1, 0, 3 and is decided by 3 against 4. Kept, it
    // would shift the later parts and pair them wrongly.
    QTest::newRow("empty parts dropped") << "1..0.3"
                                         << "1.0.4" << true;
    // Parts of digits compare as numbers, whatever their lengths.
    QTest::newRow("numbers, not text order") << "1.2.3"
                                             << "1.10.0" << true;
    // As text, "10" sorts before "9" and the older offer would look newer.
    QTest::newRow("numbers, shorter is smaller") << "1.0.10"
                                                 << "1.0.9" << false;
    QTest::newRow("two digits each") << "1.0.09"
                                     << "1.0.10" << true;
    QTest::newRow("leading zeros") << "1.0.010"
                                   << "1.0.10" << false;
    // Twenty nines against a one with twenty zeros: both are beyond 64 bits, so converting the
    // parts to integers would fail, and text order would put the nines last.
    QTest::newRow("longer than any integer") << "1.0.99999999999999999999"
                                             << "1.0.100000000000000000000" << true;
    // A part that is not a number comes after the numbers and orders as text among its kind.
    QTest::newRow("text after numbers") << "1.0.9"
                                        << "1.0.rc1" << true;
    // The reverse of the row above: 10 is a number and rc1 is not, so a plain numbered version
    // does not replace a text one.
    QTest::newRow("number before text") << "1.0.rc1"
                                        << "1.0.10" << false;
    QTest::newRow("text among text") << "1.0.beta"
                                     << "1.0.rc" << true;
}

void tst_FirmwareDescription::comparesVersions()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    QCOMPARE(FirmwareDescription::isNewerVersion(current, offered), newer);
}

void tst_FirmwareDescription::readsDescription_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isObject");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("hasSha256");

    QTest::newRow("all keys") << QByteArray(R"({"name":"c.bin","ver":"1.0.4","info":"fixes"})")
                              << true << "c.bin"
                              << "1.0.4"
                              << "fixes" << false;
    // In the raw string \n is still a backslash and a letter, which the JSON parser turns into a
    // line break. The expected value is an ordinary literal that already holds the real breaks.
    QTest::newRow("several info lines")
        << QByteArray(R"({"name":"c.bin","ver":"1.0.4","info":"one\ntwo\r\nthree"})") << true
        << "c.bin"
        << "1.0.4"
        << "one\ntwo\r\nthree" << false;
    QTest::newRow("other keys ignored")
        << QByteArray(R"({"name":"c.bin","ver":"1.0.4","info":"","date":"today"})") << true
        << "c.bin"
        << "1.0.4"
        << "" << false;
    QTest::newRow("missing name and info") << QByteArray(R"({"ver":"1.0.4"})") << true << ""
                                           << "1.0.4"
                                           << "" << false;
    // A ver of the wrong type reads as empty and replaces the old 0.0.0, unlike a missing ver,
    // which leaves the old one in place.
    QTest::newRow("non-string values read empty")
        << QByteArray(R"({"name":7,"ver":[1,0,4],"info":{"a":1}})") << true << ""
        << ""
        << "" << false;
    // The flag records that the key is there, not that its value is usable: "ab" is far too short
    // for a SHA-256.
    QTest::newRow("sha256 present")
        << QByteArray(R"({"name":"c.bin","ver":"1.0.4","info":"","sha256":"ab"})") << true
        << "c.bin"
        << "1.0.4"
        << "" << true;
    // Valid JSON but no object: the read reports false, yet name, info and the hash flag are still
    // cleared. The version alone keeps its earlier value.
    QTest::newRow("array, not an object") << QByteArray(R"(["c.bin","1.0.4"])") << false << ""
                                          << "0.0.0"
                                          << "" << false;
    QTest::newRow("not JSON") << QByteArray("name=c.bin") << false << ""
                              << "0.0.0"
                              << "" << false;
    QTest::newRow("empty") << QByteArray() << false << ""
                           << "0.0.0"
                           << "" << false;
}

void tst_FirmwareDescription::readsDescription()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isObject);
    QFETCH(QString, name);
    QFETCH(QString, ver);
    QFETCH(QString, info);
    QFETCH(bool, hasSha256);

    FirmwareDescription description;
    // What the last description left behind.
    description.name = "old.bin";
    description.ver = "0.0.0";
    description.info = "old notes";
    // Starts as true so that the rows without a sha256 key prove that reading clears it.
    description.hasSha256 = true;
    QCOMPARE(description.read(json), isObject);
    QCOMPARE(description.name, name);
    QCOMPARE(description.ver, ver);
    QCOMPARE(description.info, info);
    QCOMPARE(description.hasSha256, hasSha256);
}

void tst_FirmwareDescription::keepsTheEarlierVersionWhenNoneIsGiven()
{
    FirmwareDescription description;
    QVERIFY(description.read(R"({"name":"a.bin","ver":"1.2.3","info":"x"})"));
    // Reads into the same object again. Without ver the 1.2.3 stays, while the missing info
    // empties the old "x".
    QVERIFY(description.read(R"({"name":"b.bin"})"));
    QCOMPARE(description.name, QString("b.bin"));
    QCOMPARE(description.ver, QString("1.2.3"));
    QCOMPARE(description.info, QString());
}

void tst_FirmwareDescription::refusesNamesThatAreNotPlainFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bare");

    QTest::newRow("plain") << "c.bin" << true;
    // Two dots are refused as the whole name, not as part of a longer one, so a plain search for
    // ".." would be too strict.
    QTest::newRow("dots inside") << "m70..v1.0.4.bin" << true;
    QTest::newRow("spaces and unicode") << "固件 1.0.4.bin" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("traversal") << "../../.bashrc" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("sub folder") << "v2/c.bin" << false;
    QTest::newRow("trailing slash") << "c.bin/" << false;
    QTest::newRow("backslash") << "..\\c.bin" << false;
    // Joined from pieces because a QString made from a C string literal would end at the nul and
    // leave just c.bin, which is accepted.
    QTest::newRow("nul") << QString("c.bin") + QChar(0) + "x" << false;
}

void tst_FirmwareDescription::refusesNamesThatAreNotPlainFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, bare);
    QCOMPARE(FirmwareDescription::isBareFileName(name), bare);
}

void tst_FirmwareDescription::checksTheHashOnlyWhenOneIsNamed_data()
{
    const QByteArray file("firmware bytes");
    const QByteArray sha = QCryptographicHash::hash(file, QCryptographicHash::Sha256);
    const QByteArray other = QCryptographicHash::hash("other", QCryptographicHash::Sha256);

    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("fileHash");
    QTest::addColumn<bool>("matches");

    // The hash passed in belongs to other content, yet it matches, because a description without
    // the key asks for no check.
    QTest::newRow("no key") << QByteArray(R"({"name":"c.bin"})") << other << true;
    // The description carries the hash as hexadecimal text, while the file's hash is passed as the
    // raw digest bytes.
    QTest::newRow("matching") << QByteArray(R"({"name":"c.bin","sha256":")" + sha.toHex() + "\"}")
                              << sha << true;
    QTest::newRow("matching, upper case")
        << QByteArray(R"({"name":"c.bin","sha256":")" + sha.toHex().toUpper() + "\"}") << sha
        << true;
    QTest::newRow("mismatch") << QByteArray(R"({"name":"c.bin","sha256":")" + other.toHex() + "\"}")
                              << sha << false;
    // An empty value still counts as a named hash, so it must refuse the file and not fall back to
    // the case without a key.
    QTest::newRow("empty hash text")
        << QByteArray(R"({"name":"c.bin","sha256":""})") << sha << false;
    QTest::newRow("not a string") << QByteArray(R"({"name":"c.bin","sha256":12})") << sha << false;
    // Sixty-four characters is the right length for a SHA-256 in hexadecimal, so a check of length
    // alone would not catch this.
    QTest::newRow("not hexadecimal")
        << QByteArray(R"({"name":"c.bin","sha256":")" + QByteArray(64, 'z') + "\"}") << sha
        << false;
}

void tst_FirmwareDescription::checksTheHashOnlyWhenOneIsNamed()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, fileHash);
    QFETCH(bool, matches);
    FirmwareDescription description;
    QVERIFY(description.read(json));
    QCOMPARE(description.matchesHash(fileHash), matches);
}

void tst_FirmwareDescription::checksTheSizeOnlyWhenOneIsNamed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("hasSize");
    QTest::addColumn<bool>("matches");

    // The qint64 casts are needed because Qt Test checks each value against its column's type at
    // run time, and a plain int would not fit.
    QTest::newRow("no key") << QByteArray(R"({"name":"c.bin"})") << qint64(7) << false << true;
    QTest::newRow("matching") << QByteArray(R"({"size":65536})") << qint64(65536) << true << true;
    QTest::newRow("half the file")
        << QByteArray(R"({"size":65536})") << qint64(32768) << true << false;
    QTest::newRow("longer file") << QByteArray(R"({"size":10})") << qint64(11) << true << false;
    QTest::newRow("text, not a number")
        << QByteArray(R"({"size":"65536"})") << qint64(65536) << true << false;
    // Cut down to a whole number, 10.5 would equal the file size of 10 and wrongly match.
    QTest::newRow("fraction") << QByteArray(R"({"size":10.5})") << qint64(10) << true << false;
    // Both sides are -1, so equality alone would accept it; a negative size must be refused for
    // itself.
    QTest::newRow("negative") << QByteArray(R"({"size":-1})") << qint64(-1) << true << false;
}

void tst_FirmwareDescription::checksTheSizeOnlyWhenOneIsNamed()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, fileSize);
    QFETCH(bool, hasSize);
    QFETCH(bool, matches);
    FirmwareDescription description;
    // Leftovers chosen to match the file. If reading kept the old size when the new value is
    // unusable, as with the text "65536", the rows expecting a mismatch would fail.
    description.hasSize = true;
    description.size = fileSize;
    QVERIFY(description.read(json));
    QCOMPARE(description.hasSize, hasSize);
    QCOMPARE(description.matchesSize(fileSize), matches);
}

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(tst_FirmwareDescription)
#include "tst_FirmwareDescription.moc"
