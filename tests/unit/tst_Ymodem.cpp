/*
 * Runs the YMODEM sender without a serial port: a subclass overrides its port calls, names and
 * logs each piece that is written, and queues scripted bytes for the following reads. A test calls
 * setScript() first, because the opening bytes must be waiting when the transfer starts, then
 * starts the transfer and compares the log and the final statuses with what it expects. The
 * counters and flags of the scripted port are not reset between transfers, so each transfer gets a
 * new object.
 */
#include "firmware/YmodemFileTransmit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

constexpr char Ack = 0x06;
constexpr char Nak = 0x15;
constexpr char Can = 0x18;
// The start byte tells how much data a block carries: SOH stands for 128 bytes, STX for 1024.
constexpr uchar Soh = 0x01;
constexpr uchar Stx = 0x02;
constexpr uchar Eot = 0x04;
constexpr int TransferTimeoutMs = 20000;

/// Receiver answers written as words: "ack", "nak", "can", "C", "A", "a"; "-" is silence.
QByteArray answerBytes(const QString& words)
{
    // A word that is not in this table adds no bytes, so it acts like "-".
    static const QHash<QString, QByteArray> bytes = {{"ack", QByteArray(1, Ack)},
                                                     {"nak", QByteArray(1, Nak)},
                                                     {"can", QByteArray(1, Can)},
                                                     {"C", "C"},
                                                     {"A", "A"},
                                                     {"a", "a"},
                                                     {"-", QByteArray()}};
    QByteArray answer;
    for (const QString& word : words.split(' ', Qt::SkipEmptyParts))
        answer += bytes.value(word);
    return answer;
}

/// A YMODEM receiver in place of the serial port. It names every piece the sender writes:
/// "H" the file-name block, "D<n>" data block n, "E" end of file, "Z" the closing block,
/// "X" the cancel bytes (a "?" marks a block whose complement or CRC is wrong), notes every
/// drain as "drain <bytes>", and answers each piece from its script.
class ScriptedPortTransmit : public YmodemFileTransmit
{
public:
    /// `script`: "KIND: answer / answer ...; KIND: ..." with the answer to the first, second,
    /// ... piece of each kind; the last one repeats. Unscripted kinds get the answers of a
    /// well-behaved receiver.
    void setScript(const QString& opening, const QString& script)
    {
        // The file-name block gets an ACK plus the C that asks for the data. The first end of file
        // is refused and the second accepted, which is where "E E" in the expected logs comes
        // from.
        m_answers = {{"H", {"ack C"}},
                     {"D", {"ack"}},
                     {"E", {"nak", "ack C"}},
                     {"Z", {"ack"}},
                     {"X", {"-"}}};
        for (const QString& entry : script.split(';', Qt::SkipEmptyParts)) {
            const QString kind = entry.section(':', 0, 0).trimmed();
            // "E: nak / C; Z: -" gives E the answers "nak" and "C" and Z the answer "-", while H,
            // D and X keep their defaults. Spaces around an answer don't matter, since
            // answerBytes() skips empty parts.
            m_answers[kind] = entry.section(':', 1).split('/');
        }
        // The sender waits for a C before it writes anything, so the first bytes can't come from
        // write() and are queued here.
        m_incoming = answerBytes(opening);
    }

    // Pieces and drains in the order in which they happened.
    QStringList log;
    // The data part of the latest file-name block, without start byte, numbers and CRC.
    QByteArray headerData;
    // Whole blocks as written, so their data begins at index 3. A block that is sent again is
    // added again.
    QVector<QByteArray> dataBlocks;
    // Called from inside write(), once the answer is queued; may stay unset.
    std::function<void(const QString& piece)> onPiece;

protected:
    bool openPort() override { return true; }
    void closePort() override {}

    uint32_t read(uint8_t* buffer, uint32_t length) override
    {
        // Hands out at most what is queued and never waits. A result of 0 bytes is how silence
        // looks to the sender.
        const int count = qMin(int(length), m_incoming.size());
        memcpy(buffer, m_incoming.constData(), size_t(count));
        m_incoming.remove(0, count);
        return uint32_t(count);
    }

    uint32_t write(const uint8_t* buffer, uint32_t length) override
    {
        const QByteArray piece(reinterpret_cast<const char*>(buffer), int(length));
        const QString name = nameOf(piece);
        log << name;
        // The first letter is the kind, so D1 and D2 share one answer list and one counter:
        // answers for "D" go by the number of data writes, not by block number.
        const QString kind = name.left(1);
        const QStringList answers = m_answers.value(kind, {"-"});
        // With the two answers of E the index runs 0, 1, 1, ...: the first write gets "nak", the
        // second and later ones "ack C". qMin() is what makes the last answer repeat.
        const int index = qMin(m_seen[kind]++, answers.size() - 1);
        // Appended, not assigned: bytes of an earlier answer that the sender has not read yet stay
        // in front.
        m_incoming += answerBytes(answers.at(index));
        if (onPiece)
            onPiece(name);
        return length;
    }

    uint32_t readAll() override
    {
        const int count = m_incoming.size();
        m_incoming.clear();
        // Logging the count lets a test see how much was thrown away, not just that a drain took
        // place.
        log << QStringLiteral("drain %1").arg(count);
        return uint32_t(count);
    }

private:
    // Single control pieces are recognised first, because they have no block layout; what remains
    // is judged by its start byte.
    QString nameOf(const QByteArray& piece)
    {
        if (piece == QByteArray(1, char(Eot))) {
            m_endSeen = true;
            return "E";
        }
        if (piece == QByteArray(5, Can))
            return "X";
        const uchar start = uchar(piece.at(0));
        if (start != Soh && start != Stx)
            return "?";
        const int size = start == Soh ? 128 : 1024;
        const QByteArray data = piece.mid(3, size);
        // This uses the sender's own CRC function, so it can't notice an error in that function.
        // crcIsXmodem() covers this with fixed values.
        const uint16_t crc = Ymodem::crc16(reinterpret_cast<const uint8_t*>(data.constData()),
                                           uint32_t(data.size()));
        // Start byte, number and complement come before the data and two CRC bytes after it, high
        // byte first: 133 or 1029 bytes in all. The size is tested first so that the later at()
        // calls of this condition stay within the piece.
        const bool intact =
            piece.size() == size + 5 && uchar(piece.at(2)) == 255 - uchar(piece.at(1)) &&
            uchar(piece.at(size + 3)) == crc >> 8 && uchar(piece.at(size + 4)) == (crc & 0xFF);
        const int number = uchar(piece.at(1));
        QString name;
        // Number 0 is ambiguous: the file-name block, the closing block and data block 256 all
        // carry it. After an end of file it is the closing block, before any data block it is the
        // file name, and otherwise it is the wrapped number "D0".
        if (number == 0 && m_endSeen) {
            name = "Z";
        } else if (number == 0 && dataBlocks.isEmpty()) {
            name = "H";
            headerData = data;
        } else {
            name = QStringLiteral("D%1").arg(number);
            dataBlocks << piece;
        }
        // The mark goes behind the name, so a damaged block still gets the answer of its kind but
        // makes the log comparison fail.
        return intact ? name : name + "?";
    }

    // Bytes the receiver has sent and the sender has not yet read.
    QByteArray m_incoming;
    QHash<QString, QStringList> m_answers;
    // Number of pieces written so far, by kind; it picks the next answer.
    QHash<QString, int> m_seen;
    // Set by the first end of file and never cleared; from then on number 0 means the closing
    // block.
    bool m_endSeen = false;
};

// i * 7 alone would repeat every 256 bytes; adding i / 251 shifts each repetition. Byte 0 is 0,
// while byte 1024 is 0 + 4 = 4, so a block taken from the wrong offset doesn't match.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Establish and Transmit report a transfer in progress; any other status counts as its end.
bool isFinal(Ymodem::Status status)
{
    return status != Ymodem::StatusEstablish && status != Ymodem::StatusTransmit;
}

// Returns all final statuses rather than the last, so that a transfer reporting two endings fails
// a comparison with a list of one.
QList<Ymodem::Status> finalStatuses(const QSignalSpy& spy)
{
    QList<Ymodem::Status> statuses;
    for (const QList<QVariant>& arguments : spy) {
        const auto status = arguments.at(0).value<Ymodem::Status>();
        if (isFinal(status))
            statuses << status;
    }
    return statuses;
}

// Looks through the links in /proc/self/fd, which Linux keeps for the open descriptors of this
// process. The path is made canonical first, because those links name the resolved file. Where
// /proc is not available the list is empty and the answer is false.
bool fileIsOpenHere(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList descriptors =
        QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System);
    for (const QFileInfo& descriptor : descriptors) {
        if (descriptor.symLinkTarget() == target)
            return true;
    }
    return false;
}

} // namespace

/// The sender against a scripted receiver: what it writes for each answer, the blocks it
/// builds from a file, and how every transfer ends.
class tst_Ymodem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void crcIsXmodem_data();
    void crcIsXmodem();
    void answersFollowTheStages_data();
    void answersFollowTheStages();
    void fileIsCutIntoBlocks_data();
    void fileIsCutIntoBlocks();
    void blockNumbersWrapAfter255();
    void fileThatShrinksEndsInError();
    void everyEndingClosesTheFile_data();
    void everyEndingClosesTheFile();
    void startFailsWhileATransferRuns();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    /// Runs one transfer of `path` to the end; false when no final status came.
    bool runTransfer(ScriptedPortTransmit& sender, const QString& path);

    QTemporaryDir m_dir;
    // Final statuses and progress values of the latest runTransfer(), which replaces both.
    QList<Ymodem::Status> m_finals;
    QList<int> m_progress;
};

void tst_Ymodem::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns an empty path when the file can't be opened or is not written in full. The file is
// closed on return, so the sender finds the complete content.
QString tst_Ymodem::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool tst_Ymodem::runTransfer(ScriptedPortTransmit& sender, const QString& path)
{
    // The spies are attached before the start, so a status emitted from within startTransmit() is
    // caught too.
    QSignalSpy status(&sender, &YmodemFileTransmit::transmitStatus);
    QSignalSpy progress(&sender, &YmodemFileTransmit::transmitProgress);
    if (!sender.startTransmit(path))
        return false;
    // Both conditions are needed: the sender must be idle and its ending must have been signalled,
    // in whichever order they come. The wait keeps the event loop running.
    const bool ended = QTest::qWaitFor(
        [&] { return !sender.isTransmitting() && !finalStatuses(status).isEmpty(); },
        TransferTimeoutMs);
    QTest::qWait(50); // nothing may follow the final status
    m_finals = finalStatuses(status);
    m_progress.clear();
    for (const QList<QVariant>& arguments : progress)
        m_progress << arguments.at(0).toInt();
    return ended;
}

void tst_Ymodem::crcIsXmodem_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // The published check value of CRC-16/XMODEM. The row of zeros gives 0 because this CRC starts
    // from 0; a start value of 0xFFFF would not.
    QTest::newRow("check string") << QByteArray("123456789") << 0x31C3;
    QTest::newRow("one letter") << QByteArray("A") << 0x58E5;
    QTest::newRow("closing block's zeros") << QByteArray(128, '\0') << 0x0000;
}

void tst_Ymodem::crcIsXmodem()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(Ymodem::crc16(reinterpret_cast<const uint8_t*>(data.constData()),
                               uint32_t(data.size()))),
             crc);
}

void tst_Ymodem::answersFollowTheStages_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("written");
    QTest::addColumn<Ymodem::Status>("ending");

    const auto finish = Ymodem::StatusFinish;
    const auto abort = Ymodem::StatusAbort;
    const auto error = Ymodem::StatusError;
    // Limits of every row: a resend after 2 silent steps, giving up after the 6th, and a
    // cancel at the 3rd rejection of one block.
    QTest::newRow("receiver takes everything") << "C"
                                               << ""
                                               << "H D1 E E Z" << finish;
    // The first end of file is accepted here, so a single E is written.
    QTest::newRow("end of file acknowledged at once") << "C"
                                                      << "E: ack C"
                                                      << "H D1 E Z" << finish;
    QTest::newRow("NAK on the file-name block resends it") << "C"
                                                           << "H: nak / ack C"
                                                           << "H H D1 E E Z" << finish;
    // Two rejections are still within the limit: the third copy of D1 is accepted and the transfer
    // goes on as usual.
    QTest::newRow("NAK on a data block resends it") << "C"
                                                    << "D: nak / nak / ack"
                                                    << "H D1 D1 D1 E E Z" << finish;
    QTest::newRow("NAK on the closing block resends it") << "C"
                                                         << "Z: nak / ack"
                                                         << "H D1 E E Z Z" << finish;
    QTest::newRow("C on the closing block resends it") << "C"
                                                       << "Z: C / ack"
                                                       << "H D1 E E Z Z" << finish;
    // The single answer repeats, so each of the three copies is rejected and the third rejection
    // leads to the cancel bytes instead of a fourth copy.
    QTest::newRow("third NAK of one block cancels") << "C"
                                                    << "D: nak"
                                                    << "H D1 D1 D1 X" << error;
    QTest::newRow("third NAK of the end of file cancels") << "C"
                                                          << "E: nak"
                                                          << "H D1 E E E X" << error;
    QTest::newRow("third C on the closing block cancels") << "C"
                                                          << "Z: C"
                                                          << "H D1 E E Z Z Z X" << error;
    // The sender reads the C and drains the two bytes behind it, ACK and NAK, hence "drain 2".
    // Nothing is queued after that, so the second H comes from silence, not from the NAK.
    QTest::newRow("C while the file-name block waits drains, no resend")
        << "C"
        << "H: C ack nak / ack C"
        << "H drain 2 H D1 E E Z" << finish;
    // The block goes out at the start and again after silent steps 2 and 4; step 6 brings the
    // cancel, which makes three H before the X.
    QTest::newRow("silence after the file-name block") << "C"
                                                       << "H: -"
                                                       << "H H H X" << error;
    QTest::newRow("silence after a data block") << "C"
                                                << "D: -"
                                                << "H D1 D1 D1 X" << error;
    QTest::newRow("silence after the end of file") << "C"
                                                   << "E: -"
                                                   << "H D1 E E E X" << error;
    // A C without an ACK is enough to move on to the closing block, but it doesn't prove that the
    // file arrived, so silence ends in an error here.
    QTest::newRow("silence after the closing block, end of file not acknowledged")
        << "C"
        << "E: nak / C; Z: -"
        << "H D1 E E Z Z Z X" << error;
    // One silent period: the receiver already asked for the next file, so it has this one.
    QTest::newRow("silence after the closing block, end of file acknowledged")
        << "C"
        << "E: ack C; Z: -"
        << "H D1 E Z" << finish;
    // Before the first C there is no block to repeat: the sender writes nothing but the cancel
    // bytes and reports a timeout, not an error.
    QTest::newRow("no C ever") << "-"
                               << ""
                               << "X" << Ymodem::StatusTimeout;
    // When the receiver cancels, the log has no X, here and in the rows below: the sender stops
    // without sending cancel bytes back.
    QTest::newRow("CAN instead of the first C") << "can"
                                                << ""
                                                << "" << abort;
    QTest::newRow("A instead of the first C") << "A"
                                              << ""
                                              << "" << abort;
    QTest::newRow("a instead of the first C") << "a"
                                              << ""
                                              << "" << abort;
    QTest::newRow("CAN on the file-name block") << "C"
                                                << "H: can"
                                                << "H" << abort;
    QTest::newRow("A on the file-name block") << "C"
                                              << "H: A"
                                              << "H" << abort;
    QTest::newRow("a on a data block") << "C"
                                       << "D: a"
                                       << "H D1" << abort;
    QTest::newRow("CAN on a data block") << "C"
                                         << "D: can"
                                         << "H D1" << abort;
    QTest::newRow("A on the end of file") << "C"
                                          << "E: A"
                                          << "H D1 E" << abort;
    QTest::newRow("CAN on the closing block") << "C"
                                              << "Z: can"
                                              << "H D1 E E Z" << abort;
    QTest::newRow("a on the closing block") << "C"
                                            << "Z: a"
                                            << "H D1 E E Z" << abort;
}

void tst_Ymodem::answersFollowTheStages()
{
    QFETCH(QString, opening);
    QFETCH(QString, script);
    QFETCH(QString, written);
    QFETCH(Ymodem::Status, ending);

    ScriptedPortTransmit sender;
    // These three settings produce the limits that the rows count on; changing one changes the
    // expected logs.
    sender.setTickDivider(1);
    sender.setMaxPeriods(2);
    sender.setMaxErrors(2);
    sender.setScript(opening, script);
    // 100 bytes fit into one 128-byte block, so any further D1 in a log is a resend.
    QVERIFY(runTransfer(sender, writeFile("small.bin", patternBytes(100))));
    QCOMPARE(sender.log.join(' '), written);
    // A list of one also proves that no second ending was reported.
    QCOMPARE(m_finals, QList<Ymodem::Status>{ending});
    QCOMPARE(sender.stage(), int(Ymodem::StageNone));
}

void tst_Ymodem::fileIsCutIntoBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QList<int>>("blockSizes");

    // The first data block is filled with 0x00, every later one with 0x1A; 1024 bytes are
    // asked for while more than 128 are left.
    // A receiver whose C for the data comes late, after the end of file it already has.
    QTest::newRow("empty") << 0 << "H: ack"
                           << "H E E Z" << QList<int>{};
    QTest::newRow("100") << 100 << ""
                         << "H D1 E E Z" << QList<int>{128};
    QTest::newRow("128") << 128 << ""
                         << "H D1 E E Z" << QList<int>{128};
    // One byte more than a small block holds, so the large size is chosen and 1024 - 129 = 895
    // bytes are fill.
    QTest::newRow("129") << 129 << ""
                         << "H D1 E E Z" << QList<int>{1024};
    QTest::newRow("1000") << 1000 << ""
                          << "H D1 E E Z" << QList<int>{1024};
    QTest::newRow("1024") << 1024 << ""
                          << "H D1 E E Z" << QList<int>{1024};
    // After the first 1024 bytes 76 are left, which fit into a small block.
    QTest::newRow("1100") << 1100 << ""
                          << "H D1 D2 E E Z" << QList<int>{1024, 128};
    // Here 176 bytes are left, more than 128, so the second block is large as well.
    QTest::newRow("1200") << 1200 << ""
                          << "H D1 D2 E E Z" << QList<int>{1024, 1024};
    // Exactly 128 bytes are left: the limit itself still gets a small block.
    QTest::newRow("1152") << 1152 << ""
                          << "H D1 D2 E E Z" << QList<int>{1024, 128};
}

void tst_Ymodem::fileIsCutIntoBlocks()
{
    QFETCH(int, size);
    QFETCH(QString, script);
    QFETCH(QString, written);
    QFETCH(QList<int>, blockSizes);

    const QByteArray content = patternBytes(size);
    const QString name = QStringLiteral("image-%1.bin").arg(size);
    ScriptedPortTransmit sender;
    sender.setScript("C", script);
    QVERIFY(runTransfer(sender, writeFile(name, content)));
    QCOMPARE(sender.log.join(' '), written);
    QCOMPARE(m_finals, QList<Ymodem::Status>{Ymodem::StatusFinish});

    // The file-name block holds the name, a zero byte, the size in decimal and another zero byte.
    // For "image-100.bin" that is 13 + 1 + 3 + 1 = 18 bytes, followed by 110 zeros.
    QByteArray header = name.toLocal8Bit() + '\0' + QByteArray::number(size) + '\0';
    QCOMPARE(sender.headerData, header.leftJustified(128, '\0'));
    // Checked before the loop, which relies on both lists having the same length.
    QCOMPARE(sender.dataBlocks.size(), blockSizes.size());
    int offset = 0;
    for (int i = 0; i < blockSizes.size(); ++i) {
        const QByteArray& block = sender.dataBlocks.at(i);
        QCOMPARE(uchar(block.at(0)), blockSizes.at(i) == 128 ? Soh : Stx);
        const char fill = i == 0 ? '\0' : '\x1A';
        // mid() returns what is left when the block reaches past the end. For size 1100 the second
        // block takes 76 bytes and is filled up with 52 bytes of 0x1A.
        const QByteArray expected =
            content.mid(offset, blockSizes.at(i)).leftJustified(blockSizes.at(i), fill);
        QCOMPARE(block.mid(3, blockSizes.at(i)), expected);
        offset += blockSizes.at(i);
    }
    // An empty file has no data blocks, so no progress is demanded of it, and last() must not be
    // called on an empty list.
    if (size > 0)
        QCOMPARE(m_progress.last(), 100);
}

void tst_Ymodem::blockNumbersWrapAfter255()
{
    // Enough to pass the wrap: blocks 255 to 258 are named D255, D0, D1 and D2. The D0 also shows
    // that number 0 is not taken for a file-name block in the middle of the data.
    const int blocks = 258;
    ScriptedPortTransmit sender;
    sender.setScript("C", "");
    QVERIFY(runTransfer(sender, writeFile("large.bin", patternBytes(blocks * 1024))));
    QCOMPARE(m_finals, QList<Ymodem::Status>{Ymodem::StatusFinish});
    QStringList expected = {"H"};
    for (int i = 1; i <= blocks; ++i)
        expected << QStringLiteral("D%1").arg(i % 256);
    expected << "E"
             << "E"
             << "Z";
    QCOMPARE(sender.log, expected);
}

void tst_Ymodem::fileThatShrinksEndsInError()
{
    const QString path = writeFile("shrinking.bin", patternBytes(3000));
    ScriptedPortTransmit sender;
    sender.setScript("C", "");
    // The file is cut inside the write of the file-name block, after its size of 3000 was
    // announced and before any data block is written.
    sender.onPiece = [&](const QString& piece) {
        if (piece == "H")
            QFile::resize(path, 1500);
    };
    QVERIFY(runTransfer(sender, path));
    // D1 takes 1024 of the 1500 bytes. The next block should hold 1024 of the announced 1976 still
    // to come, but 476 are left, so the sender cancels instead of padding the gap.
    QCOMPARE(sender.log.join(' '), QString("H D1 X"));
    QCOMPARE(m_finals, QList<Ymodem::Status>{Ymodem::StatusError});
}

void tst_Ymodem::everyEndingClosesTheFile_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("senderStops");
    QTest::addColumn<Ymodem::Status>("ending");

    QTest::newRow("finish") << "C"
                            << "" << false << Ymodem::StatusFinish;
    QTest::newRow("receiver cancels") << "C"
                                      << "D: can" << false << Ymodem::StatusAbort;
    // The receiver stays silent after D1, which keeps the transfer open until the sender's own
    // stop ends it.
    QTest::newRow("sender stops") << "C"
                                  << "D: -" << true << Ymodem::StatusAbort;
    QTest::newRow("timeout") << "-"
                             << "" << false << Ymodem::StatusTimeout;
    QTest::newRow("silence") << "C"
                             << "D: -" << false << Ymodem::StatusError;
}

void tst_Ymodem::everyEndingClosesTheFile()
{
    QFETCH(QString, opening);
    QFETCH(QString, script);
    QFETCH(bool, senderStops);
    QFETCH(Ymodem::Status, ending);

    const QString path = writeFile("closing.bin", patternBytes(5000));
    ScriptedPortTransmit sender;
    sender.setTickDivider(1);
    // With 1000 periods the silence can't end the transfer before the stop does; with 2 the silent
    // rows end soon.
    sender.setMaxPeriods(senderStops ? 1000 : 2);
    sender.setScript(opening, script);
    bool openDuringTransfer = false;
    sender.onPiece = [&](const QString& piece) {
        if (piece != "D1")
            return;
        // Looked up during the write of D1, when the sender must still have the file open. This
        // proves that the later check can tell an open file from a closed one.
        openDuringTransfer = fileIsOpenHere(path);
        if (senderStops)
            QTimer::singleShot(30, &sender, &YmodemFileTransmit::stopTransmit);
    };
    QVERIFY(runTransfer(sender, path));
    QCOMPARE(m_finals, QList<Ymodem::Status>{ending});
    // Without an opening C no data block is written, so the flag is never set in the timeout row.
    if (opening != "-")
        QVERIFY(openDuringTransfer);
    QVERIFY(!fileIsOpenHere(path));
    // Unlike a cancel by the receiver, a stop on this side has to be told to the other end.
    if (senderStops)
        QCOMPARE(sender.log.last(), QString("X"));
}

void tst_Ymodem::startFailsWhileATransferRuns()
{
    const QString path = writeFile("busy.bin", patternBytes(10));
    ScriptedPortTransmit sender;
    // With no C the sender keeps waiting, so the first transfer is certain to be running at the
    // second start.
    sender.setScript("-", "");
    QVERIFY(sender.startTransmit(path));
    QVERIFY(!sender.startTransmit(path));
    sender.stopTransmit();
    // The stop may take effect later, so the state is polled; the sender must be idle before it
    // goes out of scope.
    QTRY_VERIFY(!sender.isTransmitting());
}

QTEST_GUILESS_MAIN(tst_Ymodem)
#include "tst_Ymodem.moc"
