#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "support/Bytes.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const int kImageSize = 1008;
// The guest that runs this emulates the processor, several times slower than a desk.
const int kReplyTimeoutMs = 15000;

QByteArray patternPreset(int factor)
{
    QByteArray preset(1010, '\0');
    for (int i = 10; i < preset.size(); ++i)
        preset[i] = char((i * factor + 3) % 128);
    return preset;
}

} // namespace

/// The editor on the ALSA sequencer (Midi/Api = alsa) against quintrel-sim --midi alsa: the
/// path users' desktops take. Needs a kernel with the sequencer (/dev/snd/seq);
/// scripts/vm-test.sh runs it in a guest with Debian's kernel.
class tst_AlsaMidiExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startupReadsTheControllersConfiguration();
    void sendDataDeliversTheStampedImage();
    void versionAndSerialNumberArrive();
    void replugReadsTheConfigurationAgain();

private:
    QTemporaryDir m_dir;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void tst_AlsaMidiExchange::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/dev/snd/seq")))
        QSKIP("no ALSA sequencer on this machine (/dev/snd/seq); scripts/vm-test.sh runs this "
              "test in a guest that has one");
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    // The guest is an emulated machine, some ten times slower than a desk's, where a scene
    // refresh alone can hold the window up past the controller's 2 s.
    QSettings(m_dir.filePath("settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Device/ReplyWaitMs"), 20000);
    qputenv("QUINTREL_MIDI_API", "alsa");
    QVERIFY(m_sim.start({"--midi", "alsa", "--version", "2.5.9", "--serial", "E2E-0042"}));

    m_window = std::make_unique<MainWindow>();
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kReplyTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
}

void tst_AlsaMidiExchange::cleanupTestCase()
{
    m_window.reset();
    m_sim.stop();
}

void tst_AlsaMidiExchange::startupReadsTheControllersConfiguration()
{
    const QByteArray image = m_window->dataManagement()->imageData();
    const QByteArray simImage = m_sim.dumpImage();
    QCOMPARE(simImage.size(), kImageSize);
    QCOMPARE(image.mid(7, 1000), simImage.mid(7, 1000));
    QCOMPARE(image.left(7), bytes({0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F}));
}

// 1008 bytes cross the sequencer in 256-byte events both ways; every byte must survive.
void tst_AlsaMidiExchange::sendDataDeliversTheStampedImage()
{
    const QByteArray preset = patternPreset(5);
    m_window->dataManagement()->loadPresetData(preset);

    m_window->sendData();

    QVERIFY(m_sim.waitForEvent("received config", kReplyTimeoutMs));
    const QByteArray expected =
        bytes({0xF0, 0x01, 0x00, 0x00, 0x00, 0x20, 0x6F}) + preset.mid(10) + bytes({0xF7});
    QCOMPARE(m_sim.dumpImage(), expected);
}

void tst_AlsaMidiExchange::versionAndSerialNumberArrive()
{
    QSignalSpy serials(m_window.get(), &MainWindow::s_snNum);

    m_window->getVerData();

    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 1, kReplyTimeoutMs);
    QCOMPARE(serials.at(0).at(0).toString(), QString("E2E-0042"));
    QCOMPARE(m_window->dataManagement()->getVerInfo(), (QVariantList{2, 5, 9}));
}

// A replug gives the ALSA client a new number; the editor must see it as a new arrival.
void tst_AlsaMidiExchange::replugReadsTheConfigurationAgain()
{
    DeviceExchange* exchange = m_window->deviceExchange();
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    QTRY_VERIFY_WITH_TIMEOUT(!exchange->isConnected(), kReplyTimeoutMs);

    m_window->dataManagement()->loadPresetData(patternPreset(7));
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));

    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
    QVERIFY(exchange->isInputOpen());
    QVERIFY(exchange->isOutputOpen());
    QCOMPARE(m_window->dataManagement()->imageData().mid(7, 1000), m_sim.dumpImage().mid(7, 1000));
}

QTEST_MAIN(tst_AlsaMidiExchange)
#include "tst_AlsaMidiExchange.moc"
