/*
 * Tests the simulated device without a MIDI server or real hardware. SimController gets whole
 * SysEx messages and answers each with a Reaction that holds replies and flags; SysexAssembler
 * makes such messages out of MIDI events, and SimImage supplies the 1008-byte image to start from.
 * Further tests cover the command-line options and the text lines of the control socket, from the
 * raw reads in ControlLineReader to the answers of Simulator. Each test builds its own objects, so
 * the order of the tests does not matter.
 */
#include "model/DataManagement.h"
#include "sim/ControlLineReader.h"
#include "sim/MidiTransport.h"
#include "sim/SimController.h"
#include "sim/SimImage.h"
#include "sim/SimOptions.h"
#include "sim/Simulator.h"
#include "sim/SocketUpdateMode.h"
#include "sim/SysexAssembler.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(SimController::Fault)

namespace {

// The three requests differ only in byte 1, the command. Bytes 5 and 6 are the signature that
// ignoredMessages() alters in one row.
const QByteArray configurationRequest = QByteArray::fromHex("f002000000206ff7");
const QByteArray versionRequest = QByteArray::fromHex("f004000000206ff7");
const QByteArray updateModeRequest = QByteArray::fromHex("f003000000206ff7");

// A configuration write whose settings are all `fill`, bytes 2 and 3 as the editor may send
// them after a device reply.
QByteArray configurationWrite(char fill, const QByteArray& bytes2and3 = QByteArray(2, '\0'))
{
    // 7 header bytes, 1000 settings and the end byte make 1008. bytes2and3 must be two bytes long,
    // or the replace() below would change that length.
    QByteArray write = QByteArray::fromHex("f001000000206f") + QByteArray(1000, fill);
    write += char(0xF7);
    write.replace(2, 2, bytes2and3);
    return write;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class tst_SimController : public QObject
{
    Q_OBJECT
private slots:
    void builtInImageIsDefaultsWithPattern();
    void configurationReply();
    void replyFaults_data();
    void replyFaults();
    void versionAndSerial_data();
    void versionAndSerial();
    void configurationWriteBecomesImage();
    void corruptStoreChangesOneNote();
    void ignoredMessages_data();
    void ignoredMessages();
    void updateModeRequestIsReported();
    void assemblerJoinsEvents_data();
    void assemblerJoinsEvents();
    void presetFileSettings();
    void options_data();
    void options();
    void usbOptionChoosesTheGadgetForMidiAndHid();
    void controlLines_data();
    void controlLines();
    void everyControlLineGetsOneAnswer_data();
    void everyControlLineGetsOneAnswer();
};

void tst_SimController::builtInImageIsDefaultsWithPattern()
{
    DataManagement defaults;
    defaults.initDefaultData();
    QByteArray expected = defaults.imageData();
    for (int pad = 0; pad < 64; ++pad) {
        // Pads take 7 bytes each from offset 9, with the note second and the channel third. Notes
        // restart at 60 in every bank: pad 17 gives 60 + 17 % 16 = 61.
        expected[9 + pad * 7 + 1] = char(60 + pad % 16);
        expected[9 + pad * 7 + 2] = char(2);
    }
    // The first knob starts at 457, so this is its number.
    expected[458] = char(70);
    expected.replace(0, 7, hex("f001000000206f"));
    expected[1007] = char(0xF7);

    const QByteArray image = SimImage::builtIn();
    QCOMPARE(image.size(), 1008);
    QCOMPARE(image.toHex(), expected.toHex());
    QCOMPARE(image.mid(9, 7).toHex(), QByteArray("003c02005a0000")); // pad 0: note 60, ch 2
    QCOMPARE(quint8(image.at(9 + 17 * 7 + 1)), quint8(61));          // pad 17 of bank B
}

void tst_SimController::configurationReply()
{
    const QByteArray image = SimImage::builtIn();
    SimController controller(image);
    const SimController::Reaction reaction = controller.handleMessage(configurationRequest);

    QCOMPARE(reaction.replies.size(), 1);
    const QByteArray reply = reaction.replies.first();
    QCOMPARE(reply.size(), 1008);
    QCOMPARE(reply.left(7).toHex(), QByteArray("f002000000206f"));
    // Only the header differs from the stored image, which begins as a write with command 01 while
    // the reply carries 02.
    QCOMPARE(reply.mid(7, 1000), image.mid(7, 1000));
    QCOMPARE(quint8(reply.back()), quint8(0xF7));
    QVERIFY(!reaction.configurationTaken);
}

void tst_SimController::replyFaults_data()
{
    QTest::addColumn<SimController::Fault>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("replyCount");
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<int>("firstCommand");

    using F = SimController::Fault;
    QTest::newRow("none, configuration") << F::None << configurationRequest << 1 << 1008 << 0x02;
    QTest::newRow("none, version") << F::None << versionRequest << 2 << 9 << 0x04;
    // With no reply there is nothing to measure, so the test returns before it looks at the last
    // two columns.
    QTest::newRow("no-reply, configuration") << F::NoReply << configurationRequest << 0 << 0 << 0;
    QTest::newRow("no-reply, version") << F::NoReply << versionRequest << 0 << 0 << 0;
    // 100 bytes of the normal reply plus an end byte.
    QTest::newRow("short-reply") << F::ShortReply << configurationRequest << 1 << 101 << 0x02;
    QTest::newRow("short-reply leaves version")
        << F::ShortReply << versionRequest << 2 << 9 << 0x04;
    QTest::newRow("unknown-reply, configuration")
        << F::UnknownReply << configurationRequest << 1 << 1008 << 0x7A;
    QTest::newRow("unknown-reply, version") << F::UnknownReply << versionRequest << 2 << 9 << 0x7A;
    // Half of 1008 is 504, and the end byte makes 505.
    QTest::newRow("half-reply") << F::HalfReply << configurationRequest << 1 << 505 << 0x02;
    // One header, ten times 1000 settings and one end byte: 7 + 10000 + 1.
    QTest::newRow("long-reply, ten images")
        << F::LongReply << configurationRequest << 1 << 10008 << 0x02;
    QTest::newRow("long-reply leaves version") << F::LongReply << versionRequest << 2 << 9 << 0x04;
    QTest::newRow("update-mode fault leaves MIDI")
        << F::RejectedErase << configurationRequest << 1 << 1008 << 0x02;
}

void tst_SimController::replyFaults()
{
    QFETCH(SimController::Fault, fault);
    QFETCH(QByteArray, request);
    QFETCH(int, replyCount);
    QFETCH(int, firstLength);
    QFETCH(int, firstCommand);

    SimController controller(SimImage::builtIn());
    controller.setFault(fault);
    const QList<QByteArray> replies = controller.handleMessage(request).replies;
    QCOMPARE(replies.size(), replyCount);
    for (const QByteArray& reply : replies) {
        // Even a damaged reply is framed by F0 and F7, so a receiver still sees a complete message
        // and has to judge its content.
        QCOMPARE(quint8(reply.front()), quint8(0xF0));
        QCOMPARE(quint8(reply.back()), quint8(0xF7));
    }
    if (replyCount == 0)
        return;
    QCOMPARE(replies.first().size(), firstLength);
    QCOMPARE(int(quint8(replies.first().at(1))), firstCommand);
    if (replyCount == 2) // the serial number follows the version, and shares its fault
        QCOMPARE(int(quint8(replies.last().at(1))), firstCommand == 0x7A ? 0x7A : 0x06);
    // Apart from its end byte, the short reply is a true prefix of the full one: what it has is
    // right, and only the rest is missing.
    if (fault == SimController::Fault::ShortReply && request == configurationRequest)
        QCOMPARE(replies.first().left(100), controller.configurationReply().left(100));
}

void tst_SimController::versionAndSerial_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("versionReply");
    QTest::addColumn<QByteArray>("serialMessage");

    // The text has 11 bytes, so a zero marks its end before F7. The version numbers sit in bytes 5
    // to 7 of the version reply, as one byte each.
    QTest::newRow("default serial, zero-terminated")
        << "1.2.3" << QByteArray("KQ70-000001") << hex("f004000000010203f7")
        << hex("f006000000206f") + "KQ70-000001" + hex("00f7");
    // 13 bytes is the longest serial number. It leaves no place for a zero, so F7 alone ends the
    // text. 127 is the largest version number that fits in 7 bits.
    QTest::newRow("13 bytes, no zero")
        << "127.0.99" << QByteArray("ABCDEFGHIJKLM") << hex("f0040000007f0063f7")
        << hex("f006000000206f") + "ABCDEFGHIJKLM" + hex("f7");
}

void tst_SimController::versionAndSerial()
{
    QFETCH(QString, version);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, versionReply);
    QFETCH(QByteArray, serialMessage);

    SimController controller(SimImage::builtIn());
    const auto parsed = SimController::versionFromText(version);
    QVERIFY(parsed);
    controller.setVersion(*parsed);
    controller.setSerial(serial);
    const QList<QByteArray> replies = controller.handleMessage(versionRequest).replies;
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies.at(0).toHex(), versionReply.toHex());
    QCOMPARE(replies.at(1).toHex(), serialMessage.toHex());
}

void tst_SimController::configurationWriteBecomesImage()
{
    SimController controller(SimImage::builtIn());
    const QByteArray write = configurationWrite(0x11, hex("0506"));
    const SimController::Reaction reaction = controller.handleMessage(write);
    QVERIFY(reaction.configurationTaken);
    QVERIFY(reaction.replies.isEmpty());
    // The write is kept whole, with its own header and the 05 06 in bytes 2 and 3; it is the reply
    // that puts a fresh header in front.
    QCOMPARE(controller.image().toHex(), write.toHex());

    // The reply carries the new settings under the reply header, bytes 2 and 3 zero.
    const QByteArray reply = controller.handleMessage(configurationRequest).replies.value(0);
    QCOMPARE(reply.left(7).toHex(), QByteArray("f002000000206f"));
    QCOMPARE(reply.mid(7, 1000), QByteArray(1000, 0x11));
}

void tst_SimController::corruptStoreChangesOneNote()
{
    SimController controller(SimImage::builtIn());
    QCOMPARE(SimController::faultFromName("corrupt-store"), SimController::Fault::CorruptStore);
    controller.setFault(SimController::Fault::CorruptStore);
    // A fill of 0x7F makes the changed byte wrap: 0x7F + 1 is 0x80, which is 0 in 7 bits. Without
    // the wrap the image would hold a byte above 0x7F, which can't be sent as data inside a SysEx
    // message.
    const QByteArray write = configurationWrite(0x7F);
    QVERIFY(controller.handleMessage(write).configurationTaken);
    QByteArray expected = write;
    expected[10] = 0x00; // bank A, pad 1: the note byte, one higher within 7 bits
    QCOMPARE(controller.image().toHex(' '), expected.toHex(' '));
}

void tst_SimController::ignoredMessages_data()
{
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("two bytes") << hex("f0f7");
    QTest::newRow("wrong signature") << hex("f002000000216ff7");
    QTest::newRow("unknown command") << hex("f009000000206ff7");
    QTest::newRow("reply command 06") << hex("f006000000206f00f7");
    QTest::newRow("long request") << hex("f002000000206f00f7");
    // A write must have exactly 1008 bytes; these two rows have 1007 and 1009, with header and end
    // byte intact.
    QTest::newRow("short configuration write") << configurationWrite(0x22).remove(500, 1);
    QTest::newRow("long configuration write") << configurationWrite(0x22).insert(500, '\0');
}

void tst_SimController::ignoredMessages()
{
    QFETCH(QByteArray, message);
    const QByteArray image = SimImage::builtIn();
    SimController controller(image);
    const SimController::Reaction reaction = controller.handleMessage(message);
    QVERIFY(reaction.replies.isEmpty());
    QVERIFY(!reaction.configurationTaken);
    QVERIFY(!reaction.updateModeRequested);
    // An ignored message still leaves a note, although nothing else in the reaction or the image
    // changes.
    QVERIFY(!reaction.note.isEmpty());
    QCOMPARE(controller.image(), image);
}

void tst_SimController::updateModeRequestIsReported()
{
    SimController controller(SimImage::builtIn());
    const SimController::Reaction reaction = controller.handleMessage(updateModeRequest);
    // The request shows up as a flag, without a reply, so the caller has to act on it.
    QVERIFY(reaction.updateModeRequested);
    QVERIFY(reaction.replies.isEmpty());
}

void tst_SimController::assemblerJoinsEvents_data()
{
    QTest::addColumn<QList<QByteArray>>("events");
    QTest::addColumn<QList<QByteArray>>("messages");

    QTest::newRow("one event") << QList<QByteArray>{configurationRequest}
                               << QList<QByteArray>{configurationRequest};
    // The pieces end at arbitrary places, here after 3 and 5 bytes, so the assembler has to keep
    // its state between events.
    QTest::newRow("split in three") << QList<QByteArray>{hex("f00200"), hex("0000"), hex("206ff7")}
                                    << QList<QByteArray>{configurationRequest};
    // MIDI allows real-time bytes such as F8 in the middle of a SysEx message. They are left out
    // and the message goes on.
    QTest::newRow("clock byte inside is skipped")
        << QList<QByteArray>{hex("f0020000f800206ff7")} << QList<QByteArray>{configurationRequest};
    // A channel status byte such as 90 breaks off an open message. What was collected is thrown
    // away, and the next F0 starts afresh.
    QTest::newRow("note-on abandons, next message counts")
        << QList<QByteArray>{hex("f00200903c40"), versionRequest}
        << QList<QByteArray>{versionRequest};
    QTest::newRow("new F0 restarts") << QList<QByteArray>{hex("f00102"), configurationRequest}
                                     << QList<QByteArray>{configurationRequest};
    QTest::newRow("channel messages only")
        << QList<QByteArray>{hex("903c40"), hex("b00100")} << QList<QByteArray>{};
    QTest::newRow("two in one event") << QList<QByteArray>{configurationRequest + versionRequest}
                                      << QList<QByteArray>{configurationRequest, versionRequest};

    // maxLength counts F0 and F7 too, hence two fewer bytes in between.
    const int longestBody = SysexAssembler::maxLength - 2;
    const QByteArray longest = hex("f0") + QByteArray(longestBody, 0x11) + hex("f7");
    QTest::newRow("longest kept, in pieces")
        << QList<QByteArray>{longest.left(1000), longest.mid(1000, 7), longest.mid(1007)}
        << QList<QByteArray>{longest};
    const QByteArray tooLong = hex("f0") + QByteArray(longestBody + 1, 0x11) + hex("f7");
    // The limit is passed in the second event. Nothing of the long message may come out, not even
    // its tail, while the request behind it in the same event must.
    QTest::newRow("one byte longer dropped whole")
        << QList<QByteArray>{tooLong.left(longestBody), tooLong.mid(longestBody) + versionRequest}
        << QList<QByteArray>{versionRequest};
}

void tst_SimController::assemblerJoinsEvents()
{
    QFETCH(QList<QByteArray>, events);
    QFETCH(QList<QByteArray>, messages);
    SysexAssembler assembler;
    QList<QByteArray> received;
    for (const QByteArray& event : events)
        received += assembler.feed(event);
    QCOMPARE(received, messages);
}

void tst_SimController::presetFileSettings()
{
    QTemporaryDir dir;
    // The preset record is 10 bytes of header, then the 1000 settings.
    QByteArray record = QByteArray("V1.0.0") + hex("0000e703");
    for (int i = 0; i < 1000; ++i)
        record += char(i % 128);
    const QString full = dir.filePath("full.stm");
    const QString shortFile = dir.filePath("short.stm");
    {
        // The inner block closes both files, which flushes them, before fromPresetFile() opens
        // them by name.
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(record);
        QFile cut(shortFile);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(record.left(12));
    }

    QString error;
    const QByteArray image = SimImage::fromPresetFile(full, &error);
    QCOMPARE(image.size(), 1008);
    QCOMPARE(image.left(7).toHex(), QByteArray("f001000000206f"));
    QCOMPARE(image.mid(7, 1000), record.mid(10, 1000));
    QCOMPARE(quint8(image.back()), quint8(0xF7));

    // The file has 12 bytes, so only 2 settings follow the header. They are used, and the missing
    // 998 become zero instead of causing an error.
    const QByteArray cut = SimImage::fromPresetFile(shortFile, &error);
    QCOMPARE(cut.mid(7, 2), record.mid(10, 2));
    QCOMPARE(cut.mid(9, 998), QByteArray(998, '\0'));

    QVERIFY(SimImage::fromPresetFile(dir.filePath("missing.stm"), &error).isEmpty());
    QVERIFY(error.contains("missing.stm"));
}

void tst_SimController::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("defaults") << QStringList{} << "";
    QTest::newRow("all")
        << QStringList{"--name",           "X",      "--preset",     "p.stm",
                       "--version",        "2.0.1",  "--serial",     "ABCDEFGHIJKLM",
                       "--control-socket", "/tmp/c", "--hid-socket", "/tmp/h",
                       "--firmware-out",   "/tmp/f", "--fault",      "short-reply",
                       "--midi",           "alsa",   "--hid",        "uhid",
                       "--unplugged"}
        << "";
    QTest::newRow("unknown fault") << QStringList{"--fault", "bogus"} << "unknown fault \"bogus\"";
    // 14 characters, one more than the serial number message has room for.
    QTest::newRow("serial too long") << QStringList{"--serial", "ABCDEFGHIJKLMN"} << "13 bytes";
    QTest::newRow("serial not 7-bit") << QStringList{"--serial", "KQ70-\u00c4"} << "7-bit text";
    // Each number is sent as one SysEx data byte, so 200 is over the limit of 127.
    QTest::newRow("version not 7-bit") << QStringList{"--version", "1.200.3"} << "A.B.C";
    QTest::newRow("version not three numbers") << QStringList{"--version", "1.2"} << "A.B.C";
    QTest::newRow("unknown MIDI system") << QStringList{"--midi", "oss"} << "jack or alsa";
    QTest::newRow("unknown HID device") << QStringList{"--hid", "usb"} << "socket or uhid";
    // --usb sets the MIDI system and the HID device together, so naming either beside it is an
    // error, whichever option comes first.
    QTest::newRow("USB with a MIDI system")
        << QStringList{"--usb", "--midi", "alsa"} << "--usb chooses both";
    QTest::newRow("USB with a HID device")
        << QStringList{"--hid", "uhid", "--usb"} << "--usb chooses both";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "frobnicate";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
}

void tst_SimController::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorPart);
    const SimOptions options = SimOptions::parse(QStringList{"quintrel-sim"} + arguments);
    if (!errorPart.isEmpty()) {
        QVERIFY2(options.error.contains(errorPart), qPrintable(options.error));
        return;
    }
    QCOMPARE(options.error, QString());
    // Tells the two successful rows apart: no arguments checks the defaults, otherwise the values
    // of the "all" row are checked.
    if (arguments.isEmpty()) {
        QCOMPARE(options.clientName, QString("Kalvor Quintrel M70"));
        QCOMPARE(options.midiSystem, QString("jack"));
        QCOMPARE(options.hidDevice, QString("socket"));
        QCOMPARE(options.serial, QByteArray("KQ70-000001"));
        QCOMPARE(options.version.major, quint8(1));
        QCOMPARE(options.version.patch, quint8(3));
        QVERIFY(!options.unplugged);
        return;
    }
    QCOMPARE(options.clientName, QString("X"));
    QCOMPARE(options.midiSystem, QString("alsa"));
    QCOMPARE(options.hidDevice, QString("uhid"));
    QCOMPARE(options.presetFile, QString("p.stm"));
    QCOMPARE(options.version.major, quint8(2));
    QCOMPARE(options.version.patch, quint8(1));
    QCOMPARE(options.serial, QByteArray("ABCDEFGHIJKLM"));
    QCOMPARE(options.controlSocket, QString("/tmp/c"));
    QCOMPARE(options.fault, SimController::Fault::ShortReply);
    QVERIFY(options.unplugged);
}

void tst_SimController::usbOptionChoosesTheGadgetForMidiAndHid()
{
    const SimOptions options =
        SimOptions::parse({"quintrel-sim", "--usb", "--serial", "USB-1", "--name", "Y"});
    QCOMPARE(options.error, QString());
    QCOMPARE(options.midiSystem, QString("usb"));
    QCOMPARE(options.hidDevice, QString("usb"));
    QCOMPARE(options.clientName, QString("Y"));
    // create() takes the system's name as text, so this shows that the name "usb" from the options
    // is one it knows.
    QVERIFY(MidiTransport::create(options.midiSystem, QString::fromUtf8(options.serial)));
}

void tst_SimController::controlLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answerStart");

    // The 7 header bytes, then 02 and 7f for velocity curve and fixed value, then type 0, note 3c
    // and channel 2 of the first pad.
    QTest::newRow("dump") << "dump"
                          << "ok image f001000000206f027f003c02";
    QTest::newRow("fault") << "fault short-reply"
                           << "ok";
    QTest::newRow("unknown fault") << "fault bogus"
                                   << "error unknown fault \"bogus\"";
    QTest::newRow("fault without name") << "fault"
                                        << "error unknown fault";
    // A valid text gets as far as the plug check. The next two rows fail earlier, on the text
    // itself, even though the simulator is unplugged there too.
    QTest::newRow("serial while unplugged") << "serial ABC"
                                            << "error unplugged";
    QTest::newRow("serial without text") << "serial"
                                         << "error serial needs a text";
    QTest::newRow("serial not 7-bit") << "serial KQ70-\u00c4"
                                      << "error serial takes 7-bit text only";
    QTest::newRow("unplug twice is fine") << "unplug"
                                          << "ok unplugged";
    QTest::newRow("unknown command") << "frobnicate now"
                                     << "error unknown command \"frobnicate\"";
}

// Without a JACK server: the simulator is never plugged, so only the MIDI-free commands act.
void tst_SimController::controlLines()
{
    QFETCH(QString, line);
    QFETCH(QString, answerStart);
    const SimOptions options = SimOptions::parse({"quintrel-sim", "--unplugged"});
    // Declared before the simulator, which is given a pointer to it, so it is destroyed after the
    // simulator.
    SocketUpdateMode updateMode(options.hidSocket, options.firmwareOut);
    Simulator simulator(options, SimImage::builtIn(), &updateMode);
    // Has to be connected before "quit" runs, since a spy records only later signals.
    QSignalSpy quit(&simulator, &Simulator::quitRequested);

    const QString answer = simulator.execute(line);
    QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    // 1008 bytes at two hex digits each.
    if (line == "dump")
        QCOMPARE(answer.size(), QString("ok image ").size() + 2016);
    // Every row ends with quit, which shows that the simulator still takes commands after an
    // error. The signal is counted at once, so it must be sent directly within execute().
    QCOMPARE(simulator.execute("quit"), QString("ok"));
    QCOMPARE(quit.count(), 1);
}

void tst_SimController::everyControlLineGetsOneAnswer_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("answers");

    const QString nulError = "error the line holds a NUL byte";
    // The length is given because a plain string would end at the first NUL: 18 bytes, counting
    // the NUL and both line feeds. The line is refused whole, and the next one still runs.
    QTest::newRow("NUL inside a line") << QList<QByteArray>{QByteArray("serial AB\0CD\ndump\n", 18)}
                                       << QStringList{nulError, "did dump"};
    QTest::newRow("NUL alone, then a line")
        << QList<QByteArray>{QByteArray("\0\n", 2), "quit\n"} << QStringList{nulError, "did quit"};
    QTest::newRow("line cut across reads")
        << QList<QByteArray>{"fau", "lt no", "ne\r\n"} << QStringList{"did fault none"};
    QTest::newRow("blank lines get none")
        << QList<QByteArray>{"\n  \n\t\ndump\n"} << QStringList{"did dump"};
    QTest::newRow("line without its end waits") << QList<QByteArray>{"dump"} << QStringList{};
    const QByteArray longLine(ControlLineReader::maxLineLength + 1, 'x');
    // The three reads form one long line up to the first line feed. It gets a single error, its
    // tail isn't run as a command, and the next line works again.
    QTest::newRow("too long, then the next line")
        << QList<QByteArray>{longLine, longLine, "tail\ndump\n"}
        << QStringList{"error line too long", "did dump"};
}

// Each complete line is one answer: the tests that drive the simulator read one line per
// command and would wait forever for a missing one, or read a stale one after an extra.
void tst_SimController::everyControlLineGetsOneAnswer()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, answers);
    // One reader serves all reads, as it keeps the unfinished line between them. The first
    // callback runs a line and returns its answer; the second receives those answers and the
    // reader's own errors.
    ControlLineReader reader;
    QStringList given;
    for (const QByteArray& read : reads)
        reader.feed(
            read, [](const QString& line) { return "did " + line; },
            [&given](const QString& answer) { given << answer; });
    QCOMPARE(given, answers);
}

QTEST_GUILESS_MAIN(tst_SimController)
#include "tst_SimController.moc"
