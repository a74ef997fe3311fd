/*
 * Checks the SysEx codec in both directions without any MIDI port. Built messages are compared
 * with literal bytes, and the three parsers are fed whole, cut, overlong and joined replies. The
 * parsers differ in strictness: a configuration reply is taken whole or refused with a reason, a
 * version reply has its missing numbers filled with 0, and a serial number may be absent. Most
 * damaged configuration replies are made from one good reply by changing single bytes.
 */
#include "midi/SysExMessages.h"
#include "support/Bytes.h"

#include <QtTest>

using namespace SysExMessages;

namespace {

// A whole configuration reply whose settings are a recognisable 7-bit pattern.
QByteArray wholeReply()
{
    // Values stay below 0x80, as SysEx data must, so an unchanged reply holds no status byte
    // between its first and last. configurationReply() then replaces the header and the last byte,
    // which the loop had set to 0x6F, with F7.
    QByteArray image(kImageSize, '\0');
    for (int i = 0; i < kImageSize; ++i)
        image[i] = char(i % 0x80);
    return configurationReply(image);
}

// What a controller sent before its reply without ending it: a MIDI input joins the two.
QByteArray unfinishedPrefix()
{
    // Seven header bytes and 300 data bytes make 307, so a reply joined behind it starts at offset
    // 307 and the total is 1315.
    return QByteArray::fromHex("f002000000206f") + QByteArray(300, '\x11');
}

// Takes the message by value, so the caller's copy stays intact and calls can be nested to change
// several bytes.
QByteArray withByte(QByteArray message, int offset, int value)
{
    message[offset] = char(value);
    return message;
}

} // namespace

/// The codec of the controller's messages: each message built byte for byte, and each reply
/// read, with what a reader must refuse or fill in.
class tst_SysExMessages : public QObject
{
    Q_OBJECT
private slots:
    void built_data();
    void built();
    void configurationReplyParsed_data();
    void configurationReplyParsed();
    void versionParsed_data();
    void versionParsed();
    void serialNumberParsed_data();
    void serialNumberParsed();
};

void tst_SysExMessages::built_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("configuration request")
        << request(ConfigurationRequest) << bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F, 0xF7});
    QTest::newRow("version request")
        << request(VersionRequest) << bytes({0xF0, 0x04, 0, 0, 0, 0x20, 0x6F, 0xF7});
    QTest::newRow("update-mode request")
        << request(UpdateModeRequest) << bytes({0xF0, 0x03, 0, 0, 0, 0x20, 0x6F, 0xF7});
    // The numbers start right at offset 5, where the other messages carry 0x20 0x6F.
    QTest::newRow("version reply")
        << versionReply({1, 2, 3}) << bytes({0xF0, 0x04, 0, 0, 0, 1, 2, 3, 0xF7});
    // The zero byte marks the end of a short serial number; one of 13 bytes fills the field and
    // needs no mark, as the next row shows.
    QTest::newRow("serial number, shorter than 13: a zero byte follows")
        << serialNumberMessage("M70-1")
        << bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 'M', '7', '0', '-', '1', 0, 0xF7});
    QTest::newRow("serial number of 13 bytes: no zero byte")
        << serialNumberMessage("ABCDEFGHIJKLM")
        << bytes({0xF0, 0x06, 0,   0,   0,   0x20, 0x6F, 'A', 'B', 'C', 'D',
                  'E',  'F',  'G', 'H', 'I', 'J',  'K',  'L', 'M', 0xF7});
    // Joins the first nine and last two bytes so that the expected value stays readable. The image
    // is 0x11 throughout, so the zeros at offsets 2 and 3 must come from the builder.
    QTest::newRow("configuration reply: header, bytes 2 and 3 zero, settings kept, F7 last")
        << configurationReply(QByteArray(kImageSize, char(0x11))).left(9) +
               configurationReply(QByteArray(kImageSize, char(0x11))).right(2)
        << bytes({0xF0, 0x02, 0, 0, 0, 0x20, 0x6F, 0x11, 0x11, 0x11, 0xF7});
    // The columns hold byte arrays, so the two sizes are compared as decimal text, "1008" on both
    // sides.
    QTest::newRow("configuration reply of a short image: padded to 1008")
        << QByteArray::number(configurationReply(QByteArray(10, '\0')).size())
        << QByteArray::number(kImageSize);
    // The opposite of the reply: the image's 0x22 survives at offsets 2 and 3, while offset 4 is
    // still set to zero.
    QTest::newRow("configuration write keeps bytes 2 and 3 of the image")
        << configurationWrite(QByteArray(kImageSize, char(0x22))).left(8)
        << bytes({0xF0, 0x01, 0x22, 0x22, 0, 0x20, 0x6F, 0x22});
}

void tst_SysExMessages::built()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(message.toHex(' '), expected.toHex(' '));
}

void tst_SysExMessages::configurationReplyParsed_data()
{
    QTest::addColumn<QByteArray>("message");
    // Empty: taken.
    QTest::addColumn<QString>("refusal");

    const QByteArray whole = wholeReply();
    QTest::newRow("whole reply") << whole << "";
    // The builder writes zeros there, but the parser must accept any 7-bit value, up to 0x7F.
    QTest::newRow("bytes 2 and 3 the image's own")
        << withByte(withByte(whole, 2, 0x11), 3, 0x7F) << "";
    // 100 bytes and the added F7 give 101: a proper ending does not make up for a wrong length.
    QTest::newRow("cut short, with its end byte")
        << whole.left(100) + char(0xF7) << "holds 101 bytes, not 1008";
    QTest::newRow("one byte missing") << whole.left(kImageSize - 1) << "holds 1007 bytes, not 1008";
    QTest::newRow("one byte more") << whole + char(0xF7) << "holds 1009 bytes, not 1008";
    QTest::newRow("an unfinished message joined before it")
        << unfinishedPrefix() + whole << "holds 1315 bytes, not 1008";
    // The hard case: length, F0 02 at the start and F7 at the end are all right, and only the
    // second message's F0 at offset 307 gives the join away.
    QTest::newRow("the joined message's first 1008 bytes, ended")
        << withByte((unfinishedPrefix() + whole).left(kImageSize), kImageSize - 1, 0xF7)
        << "holds the status byte f0 at offset 307";
    QTest::newRow("no end byte") << withByte(whole, kImageSize - 1, 0x11)
                                 << "does not end with F7 at offset 1007";
    // F7 is allowed at offset 1007 alone; one byte earlier it counts as a stray status byte like
    // any other.
    QTest::newRow("an end byte inside")
        << withByte(whole, kImageSize - 2, 0xF7) << "holds the status byte f7 at offset 1006";
    QTest::newRow("a note-on inside the settings")
        << withByte(whole, 500, 0x90) << "holds the status byte 90 at offset 500";
    // With bad bytes at 7 and 900 the lower offset is reported, whichever was put in first.
    QTest::newRow("the first status byte is named")
        << withByte(withByte(whole, 900, 0xFF), 7, 0x80) << "holds the status byte 80 at offset 7";
    QTest::newRow("byte 2 with its top bit")
        << withByte(whole, 2, 0x80) << "holds the status byte 80 at offset 2";
    QTest::newRow("a version reply's command")
        << withByte(whole, 1, 0x04) << "does not begin F0 02";
    QTest::newRow("no start byte") << withByte(whole, 0, 0x00) << "does not begin F0 02";
    // The length is the reason given here, not the missing F0 02, so the size has to be tested
    // before any byte is read.
    QTest::newRow("empty") << QByteArray() << "holds 0 bytes, not 1008";
}

void tst_SysExMessages::configurationReplyParsed()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, refusal);

    const SysExMessages::ConfigurationReply reply = parseConfigurationReply(message);

    QCOMPARE(reply.refusal, refusal);
    QCOMPARE(reply.isValid(), refusal.isEmpty());
    // A refused reply hands out no image, so a caller cannot use part of it by mistake; an
    // accepted one is returned byte for byte.
    QCOMPARE(reply.image, refusal.isEmpty() ? message : QByteArray());
}

void tst_SysExMessages::versionParsed_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("whole") << versionReply({1, 12, 127}) << QList<int>{1, 12, 127};
    // Only 2 stands before the end byte. F7 must not be read as 247, so the other two numbers
    // become 0.
    QTest::newRow("short: missing numbers are 0, the end byte is none")
        << bytes({0xF0, 0x04, 0, 0, 0, 2, 0xF7}) << QList<int>{2, 0, 0};
    QTest::newRow("short without an end byte")
        << bytes({0xF0, 0x04, 0, 0, 0, 2, 5}) << QList<int>{2, 5, 0};
    // The message ends before offset 5, where the numbers begin. That is no error: the result is
    // 0.0.0, which a caller cannot tell from a real 0.0.0.
    QTest::newRow("header only") << bytes({0xF0, 0x04, 0xF7}) << QList<int>{0, 0, 0};
    QTest::newRow("long: the first three")
        << bytes({0xF0, 0x04, 0, 0, 0, 3, 4, 5, 6, 0xF7}) << QList<int>{3, 4, 5};
}

void tst_SysExMessages::versionParsed()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, numbers);
    const Version version = parseVersionReply(reply);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE((QList<int>{version.major, version.minor, version.patch}), numbers);
}

void tst_SysExMessages::serialNumberParsed_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("carriesOne");
    QTest::addColumn<QString>("serial");
    QTest::newRow("as built") << serialNumberMessage("M70-000123") << true << "M70-000123";
    QTest::newRow("13 bytes") << serialNumberMessage("ABCDEFGHIJKLM") << true << "ABCDEFGHIJKLM";
    // Goes through builder and parser together, so it fixes the result of 13 characters and not
    // which of the two cuts.
    QTest::newRow("longer: the first 13")
        << serialNumberMessage("ABCDEFGHIJKLMNOP") << true << "ABCDEFGHIJKLM";
    QTest::newRow("up to the zero byte")
        << bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 'A', 0, 'B', 0xF7}) << true << "A";
    // A zero byte at offset 7 means a serial number that is there but empty; in the next row F7
    // stands at that place and there is none at all.
    QTest::newRow("empty serial number")
        << bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 0, 0xF7}) << true << "";
    QTest::newRow("ends before it: the end byte is none")
        << bytes({0xF0, 0x06, 0, 0, 0, 0x20, 0x6F, 0xF7}) << false << "";
    QTest::newRow("cut inside the header") << bytes({0xF0, 0x06, 0}) << false << "";
}

void tst_SysExMessages::serialNumberParsed()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, carriesOne);
    QFETCH(QString, serial);
    const std::optional<QString> parsed = parseSerialNumber(message);
    // Checked on its own, because value_or() below turns a missing serial number into the same
    // empty text as an empty one.
    QCOMPARE(parsed.has_value(), carriesOne);
    QCOMPARE(parsed.value_or(QString()), serial);
}

QTEST_GUILESS_MAIN(tst_SysExMessages)
#include "tst_SysExMessages.moc"
