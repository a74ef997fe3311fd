/*
 * Sends firmware files through YmodemFileTransmit over a pseudo-terminal pair and checks how each
 * transfer ends and what reaches the other side. init() makes a fresh folder, inbox and pair for
 * every test function and data row, and cleanup() stops the receiver and the pair. The in-process
 * tests attach a spy before they start the sender and judge the list from waitForEnding(); two of
 * them break the link from inside the progress signal. The rest run the command line program and
 * judge its exit code and output.
 */
#include "firmware/YmodemFileTransmit.h"
#include "support/PtyPair.h"
#include "support/TestPaths.h"
#include "support/YmodemReceiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Twice the 30 s of silence the sender's default limits allow, so a sender that gives up by itself
// reports its status before the wait ends.
constexpr int TransferTimeoutMs = 60000;

// The factor 13 alone repeats every 256 bytes, which would make all 1024-byte blocks alike and
// hide one stored in place of another. i / 509 shifts the pattern: byte 0 is 0, but byte 1024 is
// (13312 + 2) & 0xFF = 2.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 509) & 0xFF);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isFinal(Ymodem::Status status)
{
    return status != Ymodem::StatusEstablish && status != Ymodem::StatusTransmit;
}

/// Every final status the sender emitted, once it has emitted one (and a moment after, so
/// that a second one would show).
QList<Ymodem::Status> waitForEnding(QSignalSpy& spy)
{
    QList<Ymodem::Status> finals;
    // Rebuilds the list from the spy's whole record, so the repeated calls from qWaitFor and the
    // last one below do not count a status twice.
    const auto collect = [&] {
        finals.clear();
        for (const QList<QVariant>& arguments : spy) {
            const auto status = arguments.at(0).value<Ymodem::Status>();
            if (isFinal(status))
                finals << status;
        }
        return !finals.isEmpty();
    };
    // After a time-out the list is empty, which fails against the one status a caller expects.
    if (QTest::qWaitFor(collect, TransferTimeoutMs)) {
        QTest::qWait(200);
        collect();
    }
    return finals;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the status by name. The table is indexed by the enumerator's value,
// so it must keep the enumeration's order; the string is duplicated because QtTest frees the
// result with delete[].
template <> char* toString(const Ymodem::Status& status)
{
    static const char* const names[] = {"StatusEstablish", "StatusTransmit", "StatusFinish",
                                        "StatusAbort",     "StatusTimeout",  "StatusError"};
    return qstrdup(status >= 0 && status <= Ymodem::StatusError ? names[status] : "?");
}
} // namespace QTest

/// The sender against lrzsz's rb --ymodem over a socat pseudo-terminal pair, as a controller
/// in its serial update mode would receive the firmware; and quintrel-cli serial-update.
class tst_YmodemOverPty : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filesArriveByteIdentical_data();
    void filesArriveByteIdentical();
    void receiverThatNeverStartsTimesOut();
    void receiverKilledMidwayEndsInError();
    void lineThatGoesAwayEndsInError();
    void cliExitStatus_data();
    void cliExitStatus();
    void cliNamesAPortThatDoesNotOpenOnce_data();
    void cliNamesAPortThatDoesNotOpenOnce();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_inbox;
    PtyPair m_pair;
    YmodemReceiver m_receiver;
};

void tst_YmodemOverPty::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!QStandardPaths::findExecutable("socat").isEmpty(), "socat is not installed");
    QVERIFY2(!QStandardPaths::findExecutable("rb").isEmpty(), "lrzsz's rb is not installed");
}

void tst_YmodemOverPty::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The received file keeps the sent file's name, so it needs a folder apart from the source it
    // is compared with.
    m_inbox = m_dir->filePath("inbox");
    QVERIFY(QDir().mkpath(m_inbox));
    QVERIFY(m_pair.start(m_dir->path()));
}

// QtTest calls this after a failed test too. A test may have stopped the pair already or not
// started the receiver, so both stop() calls must cope with that.
void tst_YmodemOverPty::cleanup()
{
    m_receiver.stop();
    m_pair.stop();
}

// Returns the full path, or an empty string when the file could not be written whole. The QFile
// closes on return, so the bytes are flushed before a sender or child process opens the path.
QString tst_YmodemOverPty::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void tst_YmodemOverPty::filesArriveByteIdentical_data()
{
    // The sizes decide the last block: 1100 leaves 76 bytes, which fit a 128-byte block, while
    // 1200 leaves 176 and needs a second 1024-byte one. 300 KiB makes 300 full blocks, so the
    // one-byte block number wraps past 255.
    QTest::addColumn<int>("size");
    QTest::newRow("1000 bytes, one padded block") << 1000;
    QTest::newRow("1100 bytes, a 1024 and a 128 byte block") << 1100;
    QTest::newRow("1200 bytes, two 1024 byte blocks") << 1200;
    QTest::newRow("300 KiB") << 300 * 1024;
}

void tst_YmodemOverPty::filesArriveByteIdentical()
{
    QFETCH(int, size);
    const QByteArray content = patternBytes(size);
    const QString name = QStringLiteral("firmware-%1.bin").arg(size);
    const QString path = writeFile(name, content);

    YmodemFileTransmit sender;
    sender.setPortName(m_pair.senderPath());
    QSignalSpy status(&sender, &YmodemFileTransmit::transmitStatus);
    QVERIFY(sender.startTransmit(path));
    QVERIFY(m_receiver.start(m_pair.receiverPath(), m_inbox));
    QCOMPARE(waitForEnding(status), QList<Ymodem::Status>{Ymodem::StatusFinish});
    // rb may still be writing when the sender has finished, so the file is read after rb has
    // exited.
    QVERIFY(m_receiver.waitForExit(5000));
    const QByteArray received = readAll(QDir(m_inbox).filePath(name));
    QCOMPARE(received.size(), content.size());
    QVERIFY(received == content);
}

// Nothing answers on the other end, and the small limits make the sender give up long before
// TransferTimeoutMs. Silence before a transfer has begun is StatusTimeout; silence in the middle
// of one is StatusError, as the next test expects.
void tst_YmodemOverPty::receiverThatNeverStartsTimesOut()
{
    YmodemFileTransmit sender;
    sender.setPortName(m_pair.senderPath());
    sender.setTickDivider(9);
    sender.setMaxPeriods(3);
    QSignalSpy status(&sender, &YmodemFileTransmit::transmitStatus);
    QVERIFY(sender.startTransmit(writeFile("unasked.bin", patternBytes(2000))));
    QCOMPARE(waitForEnding(status), QList<Ymodem::Status>{Ymodem::StatusTimeout});
    QVERIFY(!sender.isTransmitting());
}

void tst_YmodemOverPty::receiverKilledMidwayEndsInError()
{
    YmodemFileTransmit sender;
    sender.setPortName(m_pair.senderPath());
    QSignalSpy status(&sender, &YmodemFileTransmit::transmitStatus);
    bool killed = false;
    // The limits keep their defaults until progress reaches 30, so a slow start of rb does not end
    // the transfer early. The flag keeps later reports from killing the receiver again.
    connect(&sender, &YmodemFileTransmit::transmitProgress, this, [&](int progress) {
        if (progress < 30 || killed)
            return;
        // Silence now ends the transfer after 40 steps instead of 3000.
        sender.setTickDivider(9);
        sender.setMaxPeriods(3);
        killed = true;
        m_receiver.kill();
    });
    QVERIFY(sender.startTransmit(writeFile("interrupted.bin", patternBytes(300 * 1024))));
    QVERIFY(m_receiver.start(m_pair.receiverPath(), m_inbox));
    QCOMPARE(waitForEnding(status), QList<Ymodem::Status>{Ymodem::StatusError});
    // Without this, an error that came before the kill would pass.
    QVERIFY(killed);
}

void tst_YmodemOverPty::lineThatGoesAwayEndsInError()
{
    YmodemFileTransmit sender;
    sender.setPortName(m_pair.senderPath());
    QSignalSpy status(&sender, &YmodemFileTransmit::transmitStatus);
    bool cut = false;
    connect(&sender, &YmodemFileTransmit::transmitProgress, this, [&](int progress) {
        if (progress >= 30 && !cut) {
            cut = true;
            m_pair.stop();
        }
    });
    // With the default limits silence would take 30 s; the hung-up port ends it at once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("YMODEM: the serial port .* failed"));
    // QtTest also fails the test when the warning announced above does not come; StatusError alone
    // would fit a sender that merely ran into its silence limit.
    QVERIFY(sender.startTransmit(writeFile("unplugged.bin", patternBytes(300 * 1024))));
    QVERIFY(m_receiver.start(m_pair.receiverPath(), m_inbox));
    QCOMPARE(waitForEnding(status), QList<Ymodem::Status>{Ymodem::StatusError});
    QVERIFY(cut);
}

void tst_YmodemOverPty::cliExitStatus_data()
{
    // QtTest fills this table before init() makes a row's folder and pair, so the rows hold
    // placeholder words that cliExitStatus() replaces. Exit code 0 means delivered, 1 a transfer
    // that failed or could not begin, 2 a wrong command line. The receiver "none" starts nothing
    // on the other side.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    // PORT and FILE stand for the pair's sender side (DEVICE: the /dev/pts/N it links to) and
    // a 5000-byte firmware file.
    QTest::newRow("delivered") << QStringList{"serial-update", "FILE", "--port", "PORT"} << "rb"
                               << 0 << "finished\n";
    // The device itself, as a user names it, and rb reading and writing its terminal.
    QTest::newRow("delivered to rb on the terminal")
        << QStringList{"serial-update", "FILE", "--port", "DEVICE"} << "rb on the terminal" << 0
        << "finished\n";
    // Relative to the working folder, where the pair's link lies, not a name below /dev.
    QTest::newRow("relative path")
        << QStringList{"serial-update", "FILE", "--port", "RELATIVE"} << "rb" << 0 << "finished\n";
    QTest::newRow("port from the settings")
        << QStringList{"serial-update", "FILE"} << "rb" << 0 << "finished\n";
    QTest::newRow("receiver cancels")
        << QStringList{"serial-update", "FILE", "--port", "PORT"} << "cancel" << 1 << "aborted\n";
    QTest::newRow("file missing") << QStringList{"serial-update", "missing.bin", "--port", "PORT"}
                                  << "none" << 1 << "";
    QTest::newRow("port missing") << QStringList{"serial-update", "FILE", "--port",
                                                 "/nonexistent/tty"}
                                  << "none" << 1 << "";
    QTest::newRow("no file") << QStringList{"serial-update", "--port", "PORT"} << "none" << 2 << "";
    QTest::newRow("two files") << QStringList{"serial-update", "FILE", "FILE"} << "none" << 2 << "";
    QTest::newRow("port without a device")
        << QStringList{"serial-update", "FILE", "--port"} << "none" << 2 << "";
    QTest::newRow("port on another command")
        << QStringList{"get", "x.stm", "--port", "PORT"} << "none" << 2 << "";
}

void tst_YmodemOverPty::cliExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, receiver);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    const QString file = writeFile("update.bin", patternBytes(5000));
    const QString settings = m_dir->filePath("settings.ini");
    {
        // The inner scope ends the QSettings object, which writes the file before the program
        // starts and reads it.
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue("Serial/Port", m_pair.senderPath());
    }
    // The anchors match whole arguments, so a path already filled in is left alone even if it
    // contains one of the later words.
    arguments.replaceInStrings(QRegularExpression("^FILE$"), file);
    arguments.replaceInStrings(QRegularExpression("^PORT$"), m_pair.senderPath());
    arguments.replaceInStrings(QRegularExpression("^DEVICE$"),
                               QFileInfo(m_pair.senderPath()).symLinkTarget());
    arguments.replaceInStrings(QRegularExpression("^RELATIVE$"),
                               QDir(m_dir->path()).relativeFilePath(m_pair.senderPath()));

    QProcess cli;
    cli.setWorkingDirectory(m_dir->path());
    cli.start(TestPaths::cli(),
              QStringList{"--settings", TestPaths::cliSettings(settings)} + arguments);
    QVERIFY(cli.waitForStarted());
    if (receiver == "rb")
        QVERIFY(m_receiver.start(m_pair.receiverPath(), m_inbox));
    if (receiver == "rb on the terminal")
        QVERIFY(
            m_receiver.start(m_pair.receiverPath(), m_inbox, YmodemReceiver::Connection::Direct));
    if (receiver == "cancel") {
        // Plays the receiver by hand: 0x18 is CAN, and a run of them cancels a YMODEM transfer.
        // Unbuffered, so each burst reaches the line at once instead of staying in QFile's buffer.
        QFile line(m_pair.receiverPath());
        QVERIFY(line.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Until the sender has its port open, what the line carries may be dropped.
        while (!cli.waitForFinished(200))
            line.write(QByteArray(5, '\x18'));
    }
    // The state is asked first because waitForFinished() returns false for a process that has
    // already ended, as it has after the cancel loop.
    QVERIFY(cli.state() == QProcess::NotRunning || cli.waitForFinished(TransferTimeoutMs));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cli.exitCode() == exitCode, qPrintable(err));
    QCOMPARE(QString::fromLocal8Bit(cli.readAllStandardOutput()), output);
    if (exitCode == 0) {
        QVERIFY(err.contains("sent 100%"));
        QVERIFY(readAll(QDir(m_inbox).filePath("update.bin")) == readAll(file));
    }
}

void tst_YmodemOverPty::cliNamesAPortThatDoesNotOpenOnce_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below /dev") << "/dev/nonexistent-tty"
                                << "/dev/nonexistent-tty";
    // Shown as a path in the working folder.
    QTest::newRow("relative") << "no-such-tty"
                              << "FOLDER/no-such-tty";
}

void tst_YmodemOverPty::cliNamesAPortThatDoesNotOpenOnce()
{
    QFETCH(QString, port);
    QFETCH(QString, shown);
    shown.replace("FOLDER", m_dir->path());
    const QString file = writeFile("update.bin", patternBytes(500));
    QProcess cli;
    cli.setWorkingDirectory(m_dir->path());
    cli.start(TestPaths::cli(), {"serial-update", file, "--port", port});
    QVERIFY(cli.waitForFinished(TransferTimeoutMs));
    QCOMPARE(cli.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    // The colon pins the end of the name, so a longer path or one without the reason after it does
    // not match.
    QVERIFY2(err.contains("cannot open the serial port " + shown + ":"), qPrintable(err));
    // Counts the words in the whole error text, so a second report of the same failure in other
    // wording is caught if it too speaks of the serial port.
    QCOMPARE(err.count("serial port"), 1);
}

QTEST_GUILESS_MAIN(tst_YmodemOverPty)
#include "tst_YmodemOverPty.moc"
