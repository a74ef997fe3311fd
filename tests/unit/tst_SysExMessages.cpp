#include "midi/SysExMessages.h"

#include <QtTest>

namespace {

const int kImageSize = SysExMessages::kImageSize;

// A configuration reply as the controller sends it: header, settings 7 to 1006, end byte.
QByteArray wholeReply()
{
    QByteArray reply(kImageSize, '\0');
    for (int i = 7; i < kImageSize; ++i)
        reply[i] = char((i * 7) % 128);
    reply.replace(0, 7, QByteArray::fromHex("f002000000206f"));
    reply[kImageSize - 1] = char(0xF7);
    return reply;
}

// What a controller sent before its reply without ending it: a MIDI input joins the two.
QByteArray unfinishedPrefix()
{
    return QByteArray::fromHex("f002000000206f") + QByteArray(300, '\x11');
}

QByteArray withByte(QByteArray message, int offset, int value)
{
    message[offset] = char(value);
    return message;
}

} // namespace

/// The check of a configuration reply that the editor and quintrel-cli share: which replies
/// give an image, and the reason each other one is refused with.
class tst_SysExMessages : public QObject
{
    Q_OBJECT
private slots:
    void configurationReply_data();
    void configurationReply();
};

void tst_SysExMessages::configurationReply_data()
{
    QTest::addColumn<QByteArray>("message");
    // Empty: taken.
    QTest::addColumn<QString>("refusal");

    const QByteArray whole = wholeReply();
    QTest::newRow("whole reply") << whole << "";
    QTest::newRow("bytes 2 and 3 the image's own")
        << withByte(withByte(whole, 2, 0x11), 3, 0x7F) << "";
    QTest::newRow("cut short, with its end byte")
        << whole.left(100) + char(0xF7) << "holds 101 bytes, not 1008";
    QTest::newRow("one byte missing") << whole.left(kImageSize - 1) << "holds 1007 bytes, not 1008";
    QTest::newRow("one byte more") << whole + char(0xF7) << "holds 1009 bytes, not 1008";
    QTest::newRow("an unfinished message joined before it")
        << unfinishedPrefix() + whole << "holds 1315 bytes, not 1008";
    QTest::newRow("the joined message's first 1008 bytes, ended")
        << withByte((unfinishedPrefix() + whole).left(kImageSize), kImageSize - 1, 0xF7)
        << "holds the status byte f0 at offset 307";
    QTest::newRow("no end byte") << withByte(whole, kImageSize - 1, 0x11)
                                 << "does not end with F7 at offset 1007";
    QTest::newRow("an end byte inside")
        << withByte(whole, kImageSize - 2, 0xF7) << "holds the status byte f7 at offset 1006";
    QTest::newRow("a note-on inside the settings")
        << withByte(whole, 500, 0x90) << "holds the status byte 90 at offset 500";
    QTest::newRow("the first status byte is named")
        << withByte(withByte(whole, 900, 0xFF), 7, 0x80) << "holds the status byte 80 at offset 7";
    QTest::newRow("byte 2 with its top bit")
        << withByte(whole, 2, 0x80) << "holds the status byte 80 at offset 2";
    QTest::newRow("a version reply's command")
        << withByte(whole, 1, 0x04) << "does not begin F0 02";
    QTest::newRow("no start byte") << withByte(whole, 0, 0x00) << "does not begin F0 02";
    QTest::newRow("empty") << QByteArray() << "holds 0 bytes, not 1008";
}

void tst_SysExMessages::configurationReply()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, refusal);

    const SysExMessages::ConfigurationReply reply = SysExMessages::configurationReply(message);

    QCOMPARE(reply.refusal, refusal);
    QCOMPARE(reply.isValid(), refusal.isEmpty());
    QCOMPARE(reply.image, refusal.isEmpty() ? message : QByteArray());
}

QTEST_GUILESS_MAIN(tst_SysExMessages)
#include "tst_SysExMessages.moc"
