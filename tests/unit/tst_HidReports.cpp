/*
 * Compares the reports that HidReports builds, and the file helpers of HidFirmwareUpdate, with
 * byte strings written out in hex. Slots ending in _data fill a table, and Qt Test runs the slot
 * of the same base name once per row, which fetches its columns by name. The 7-byte record from
 * getFileSize() is checked first and then embedded in the erase request, so both share one
 * expectation.
 */
#include "firmware/HidFirmwareUpdate.h"
#include "firmware/HidReports.h"

#include <QTemporaryDir>
#include <QtTest>

/// The bytes of the HID update's reports, worked out by hand from the report layouts.
class tst_HidReports : public QObject
{
    Q_OBJECT
private slots:
    void statusRequest();
    void sizeRecordAndEraseRequest_data();
    void sizeRecordAndEraseRequest();
    void missingFileIsAnnouncedAsEmpty();
    void dataReports_data();
    void dataReports();
    void eraseReply_data();
    void eraseReply();
};

void tst_HidReports::statusRequest()
{
    // Two bytes of content, then 62 zero bytes up to the fixed report length of 64.
    QCOMPARE(HidReports::statusRequest(), QByteArray::fromHex("0105").leftJustified(64, '\0'));
}

void tst_HidReports::sizeRecordAndEraseRequest_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QByteArray>("sizeRecord");
    // Byte 0 is the number of 2048-byte blocks, rounded up; the size follows, low byte first. 130
    // is 0x82 and fits one block, so 01 82; 4097 is 0x1001 and needs three, so 03 01 10.
    QTest::newRow("130 bytes, one block") << 130 << QByteArray::fromHex("01820000000000");
    QTest::newRow("61 bytes") << 61 << QByteArray::fromHex("013d0000000000");
    QTest::newRow("4097 bytes, a remainder makes 3 blocks")
        << 4097 << QByteArray::fromHex("03011000000000");
    QTest::newRow("524288 bytes, 256 blocks sent as their low 8 bits")
        << 524288 << QByteArray::fromHex("00000008000000");
    QTest::newRow("2048 bytes, exactly one block") << 2048 << QByteArray::fromHex("01000800000000");
}

void tst_HidReports::sizeRecordAndEraseRequest()
{
    QFETCH(int, fileSize);
    QFETCH(QByteArray, sizeRecord);
    QTemporaryDir dir;
    QFile file(dir.filePath("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short write would leave a file of another size and make the record comparison below
    // meaningless.
    QCOMPARE(file.write(QByteArray(fileSize, '\x5a')), qint64(fileSize));
    file.close();
    QCOMPARE(HidFirmwareUpdate::getFileSize(file.fileName()), sizeRecord);

    const QByteArray statusWord = QByteArray::fromHex("a1b2c3d4");
    // Two command bytes, the 4 status bytes unchanged, the 7-byte size record, then 51 zeros.
    const QByteArray expected =
        (QByteArray::fromHex("0102a1b2c3d4") + sizeRecord).leftJustified(64, '\0');
    QCOMPARE(HidReports::eraseRequest(statusWord, sizeRecord), expected);
}

void tst_HidReports::missingFileIsAnnouncedAsEmpty()
{
    // Qt Test fails the slot if an announced message does not arrive, so this also checks that the
    // message is logged.
    QTest::ignoreMessage(QtDebugMsg, "File does not exist!");
    QCOMPARE(HidFirmwareUpdate::getFileSize("/nonexistent/firmware.bin"), QByteArray(7, '\0'));
    QTest::ignoreMessage(QtWarningMsg, "Cannot open file for reading");
    QVERIFY(HidFirmwareUpdate::transmissionData("/nonexistent/firmware.bin").isEmpty());
}

void tst_HidReports::dataReports_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("lastChunk");
    QTest::newRow("130 bytes: 62, 62 and 6") << 130 << 3 << 6;
    QTest::newRow("61 bytes: one short report") << 61 << 1 << 61;
    // An exact multiple of the 62 payload bytes must not add an empty third report.
    QTest::newRow("124 bytes: two full reports") << 124 << 2 << 62;
}

void tst_HidReports::dataReports()
{
    QFETCH(int, fileSize);
    QFETCH(int, reports);
    QFETCH(int, lastChunk);
    QCOMPARE(HidReports::dataReportCount(fileSize), reports);
    const QByteArray chunk(lastChunk, '\x33');
    const QByteArray report = HidReports::dataReport(chunk);
    QCOMPARE(report.size(), 64);
    QCOMPARE(report.left(2), QByteArray::fromHex("0103"));
    QCOMPARE(report.mid(2, lastChunk), chunk);
    // The rest of the payload is zeros: 56 of them for a 6-byte chunk, none for a full one of 62.
    QCOMPARE(report.mid(2 + lastChunk), QByteArray(62 - lastChunk, '\0'));
}

void tst_HidReports::eraseReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    // Acceptance hangs on the first two bytes; the trailing ff ff must not matter.
    QTest::newRow("02 01") << QByteArray::fromHex("0201ffff") << true;
    QTest::newRow("02 00") << QByteArray::fromHex("0200") << false;
    QTest::newRow("01 01") << QByteArray::fromHex("0101") << false;
    // Too short to hold the second byte, so it has to count as a refusal.
    QTest::newRow("one byte") << QByteArray::fromHex("02") << false;
}

void tst_HidReports::eraseReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(HidReports::isEraseAccepted(reply), accepted);
}

QTEST_GUILESS_MAIN(tst_HidReports)
#include "tst_HidReports.moc"
