/*
 * Sends generated firmware through the command-line program to the simulator and compares the file
 * the simulator writes with the bytes that went in. Each data row gets a fresh simulator, started
 * before the program so that the device is there to be found. The files of a run lie in one
 * temporary directory, and cleanup() stops the simulator even when a check has failed midway.
 */
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A file that can't be opened reads as empty, which then fails the comparison with the firmware.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A linear congruential generator with a fixed start value, so a given size yields the same bytes
// in each run. The top byte is taken because the low bits of such a generator repeat after short
// periods.
QByteArray firmwareOf(int size)
{
    QByteArray bytes(size, '\0');
    quint32 value = 0x2468ACE1;
    for (int i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        bytes[i] = char(value >> 24);
    }
    return bytes;
}

bool hasRealHidAndMidi()
{
    return QFileInfo(QStringLiteral("/dev/uhid")).isWritable() &&
           QFile::exists(QStringLiteral("/dev/snd/seq"));
}

} // namespace

/// The firmware update the way a desk does it: quintrel-sim in update mode is a real HID
/// device (uhid), and quintrel-cli opens it with hidapi through hidraw (Hid/Backend = hidapi),
/// its MIDI on the ALSA sequencer. Needs /dev/uhid and /dev/snd/seq; scripts/vm-test.sh runs it
/// in a guest that has both.
class tst_HidrawFirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void firmwareArrivesByteIdentical_data();
    void firmwareArrivesByteIdentical();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
};

void tst_HidrawFirmwareUpdate::initTestCase()
{
    // A skip in initTestCase() skips the data rows as well, so none of them runs without the
    // devices.
    if (!hasRealHidAndMidi())
        QSKIP("no /dev/uhid or no ALSA sequencer on this machine; scripts/vm-test.sh runs this "
              "test in a guest that has both");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(TestPaths::cli()));
}

void tst_HidrawFirmwareUpdate::cleanup()
{
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

void tst_HidrawFirmwareUpdate::firmwareArrivesByteIdentical_data()
{
    QTest::addColumn<int>("size");
    // A last report only partly filled, and one that ends exactly on a report.
    QTest::newRow("partial last report") << 62 * 30 + 17;
    QTest::newRow("whole reports") << 62 * 24;
}

void tst_HidrawFirmwareUpdate::firmwareArrivesByteIdentical()
{
    QFETCH(int, size);
    // Removes the previous row's output, which could otherwise be mistaken for this row's.
    QFile::remove(path("received.bin"));
    m_sim = std::make_unique<SimProcess>();
    QVERIFY(m_sim->start({"--midi", "alsa", "--hid", "uhid", "--version", "3.1.4", "--firmware-out",
                          path("received.bin")}));
    const QByteArray firmware = firmwareOf(size);
    QFile file(path("firmware.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(firmware.size()));
    // Flushes the data to disk before the other process opens the file.
    file.close();

    QProcess cli;
    // Starts from the system environment, so the program keeps what it needs from there, with
    // these three variables set on top.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUINTREL_MIDI_API", "alsa");
    environment.insert("QUINTREL_HID", "hidapi");
    environment.insert("XDG_DATA_HOME", path("data"));
    cli.setProcessEnvironment(environment);
    cli.start(TestPaths::cli(), {"--settings", TestPaths::cliSettings(path("settings.ini")),
                                 "firmware-update", path("firmware.bin")});
    QVERIFY(cli.waitForFinished(240000));
    // Read before the exit check, so that a failure shows what the program printed.
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(err));
    // Compared as hex so that a mismatch prints readably.
    QCOMPARE(readAll(path("received.bin")).toHex(), firmware.toHex());
    // The version is the one given to the simulator above, and the whole output has to match.
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
             QString("the controller is back with firmware 3.1.4\n"));
}

QTEST_GUILESS_MAIN(tst_HidrawFirmwareUpdate)
#include "tst_HidrawFirmwareUpdate.moc"
