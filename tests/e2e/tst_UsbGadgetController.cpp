#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "midi/DetectionDevice.h"
#include "midi/DeviceExchange.h"
#include "model/DataManagement.h"
#include "support/Bytes.h"
#include "support/SimProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <memory>
#include <unistd.h>

namespace {

const int kImageSize = 1008;
// The guest that runs this emulates the processor; a USB enumeration there takes a while.
const int kReplyTimeoutMs = 20000;
const int kUpdateTimeoutMs = 120000;
const QString kProduct = QStringLiteral("Kalvor Quintrel M70");

QMutex s_linesMutex;
QStringList s_lines;

void gatherLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&s_linesMutex);
    s_lines << text;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

bool logged(const QString& start)
{
    QMutexLocker lock(&s_linesMutex);
    for (const QString& line : qAsConst(s_lines)) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

QByteArray patternPreset(int factor)
{
    QByteArray preset(1010, '\0');
    for (int i = 10; i < preset.size(); ++i)
        preset[i] = char((i * factor + 3) % 128);
    return preset;
}

QByteArray firmwareOf(int size)
{
    QByteArray bytes(size, '\0');
    quint32 value = 0x13579BDF;
    for (int i = 0; i < size; ++i) {
        value = value * 1103515245u + 12345u;
        bytes[i] = char(value >> 24);
    }
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString attribute(const QString& directory, const QString& name)
{
    return QString::fromUtf8(readAll(directory + QLatin1Char('/') + name)).trimmed();
}

/// The kernel's sequencer clients as /proc lists them: "Client  24 : "NAME" ..." lines and
/// their "  Port   0 : "NAME" (RWeX)" lines.
QString sequencerClients()
{
    return QString::fromUtf8(readAll(QStringLiteral("/proc/asound/seq/clients")));
}

/// The client and port lines alone, without the subscriptions.
QStringList clientsAndPorts()
{
    QStringList lines = sequencerClients().split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   return !line.startsWith(QLatin1String("Client ")) &&
                                          !line.startsWith(QLatin1String("  Port "));
                               }),
                lines.end());
    return lines;
}

bool kernelListsTheController()
{
    return sequencerClients().contains(QStringLiteral("\"%1\" [Kernel").arg(kProduct));
}

/// The hidraw nodes whose HID device carries `vendor`:`product` (upper-case hexadecimal).
QStringList hidrawNodes(const QString& vendor, const QString& product)
{
    QStringList nodes;
    const QDir classDir(QStringLiteral("/sys/class/hidraw"));
    const QString id = QStringLiteral("HID_ID=%1:0000%2:0000%3").arg("0003", vendor, product);
    for (const QString& node :
         classDir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const QString uevent = attribute(classDir.filePath(node) + "/device", "uevent");
        if (uevent.contains(id, Qt::CaseInsensitive))
            nodes << classDir.filePath(node);
    }
    return nodes;
}

/// The match keys of one udev rule line, read as udev reads them: SUBSYSTEM and KERNEL of the
/// device itself, and ATTRS{...} all on one device among it and its parents.
class UdevRule
{
public:
    explicit UdevRule(const QString& line)
    {
        static const QRegularExpression key(
            QStringLiteral("(\\w+)(?:\\{([^}]*)\\})?==\"([^\"]*)\""));
        auto matches = key.globalMatch(line);
        while (matches.hasNext()) {
            const auto match = matches.next();
            m_keys.append({match.captured(1), match.captured(2), match.captured(3)});
        }
    }

    bool isEmpty() const { return m_keys.isEmpty(); }

    bool matches(const QString& sysfsNode) const
    {
        const QString device = QFileInfo(sysfsNode).canonicalFilePath();
        for (const Key& key : m_keys) {
            if (key.name == QLatin1String("SUBSYSTEM") &&
                !glob(key.value,
                      QFileInfo(device + "/subsystem").canonicalFilePath().section('/', -1)))
                return false;
            if (key.name == QLatin1String("KERNEL") && !glob(key.value, device.section('/', -1)))
                return false;
        }
        for (QString parent = device; parent.startsWith(QLatin1String("/sys/"));
             parent = parent.section('/', 0, -2)) {
            if (attributesMatch(parent))
                return true;
        }
        return false;
    }

private:
    struct Key
    {
        QString name;
        QString attribute;
        QString value;
    };

    static bool glob(const QString& pattern, const QString& text)
    {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
            .match(text)
            .hasMatch();
    }

    bool attributesMatch(const QString& device) const
    {
        for (const Key& key : m_keys) {
            if (key.name == QLatin1String("ATTRS") &&
                (!QFile::exists(device + "/" + key.attribute) ||
                 !glob(key.value, attribute(device, key.attribute))))
                return false;
        }
        return true;
    }

    QList<Key> m_keys;
};

UdevRule updateModeRule()
{
    const QStringList lines =
        QString::fromUtf8(readAll(TestPaths::sourceDir() + "/packaging/70-quintrel-editor.rules"))
            .split('\n');
    for (const QString& line : lines) {
        if (!line.trimmed().startsWith('#') && line.contains(QLatin1String("==")))
            return UdevRule(line);
    }
    return UdevRule(QString());
}

/// A HID device of another maker (a mouse's IDs on the USB bus), through /dev/uhid.
class OtherHidDevice
{
public:
    ~OtherHidDevice()
    {
        if (m_fd < 0)
            return;
        uhid_event event;
        std::memset(&event, 0, sizeof event);
        event.type = UHID_DESTROY;
        // Closing destroys the device as well; the event only says so first.
        if (::write(m_fd, &event, sizeof event) != ssize_t(sizeof event))
            qWarning("OtherHidDevice: UHID_DESTROY not written; closing destroys it");
        ::close(m_fd);
    }

    bool create()
    {
        m_fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        uhid_event event;
        std::memset(&event, 0, sizeof event);
        event.type = UHID_CREATE2;
        std::strcpy(reinterpret_cast<char*>(event.u.create2.name), "other maker's device");
        // Usage page FF00, one 8-byte input report.
        const unsigned char descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                            0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                            0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0xC0};
        event.u.create2.rd_size = sizeof descriptor;
        std::memcpy(event.u.create2.rd_data, descriptor, sizeof descriptor);
        event.u.create2.bus = 0x03;
        event.u.create2.vendor = 0x046D;
        event.u.create2.product = 0xC077;
        return ::write(m_fd, &event, sizeof event) == ssize_t(sizeof event);
    }

private:
    int m_fd = -1;
};

} // namespace

/// The controller as this machine's kernel sees one on a desk: quintrel-sim --usb is a USB
/// gadget on dummy_hcd, which snd-usb-audio names and usbhid takes, and the editor (Midi/Api
/// alsa, Hid/Backend hidapi) and quintrel-cli reach it through the ALSA sequencer and hidraw.
/// Needs configfs with a USB device controller, the sequencer and /dev/uhid;
/// scripts/vm-test.sh runs it in a guest that has them.
class tst_UsbGadgetController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void kernelNamesTheControllerFromItsDescriptors();
    void startupReadsTheControllersConfiguration();
    void writtenConfigurationReadsBackByteExact();
    void versionAndSerialNumberArrive();
    void replugWithinOnePollIsNoticed();
    void cliUpdateReEnumeratesAndTheUdevRuleMatches();
    void editorUpdateEndsInNormalModeWithItsVersion();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    SimProcess m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void tst_UsbGadgetController::initTestCase()
{
    if (!QFileInfo(QStringLiteral("/sys/kernel/config/usb_gadget")).isDir() ||
        QDir(QStringLiteral("/sys/class/udc"))
            .isEmpty(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot) ||
        !QFile::exists(QStringLiteral("/dev/snd/seq")) ||
        !QFileInfo(QStringLiteral("/dev/uhid")).isWritable())
        QSKIP("no USB gadget configfs with a device controller (dummy_hcd), ALSA sequencer or "
              "uhid on this machine; scripts/vm-test.sh runs this test in a guest that has them");
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    AppSettings::setFilePath(m_dir.filePath("settings.ini"));
    // The guest is an emulated machine, some ten times slower than a desk's, where a scene
    // refresh alone can hold the window up past the controller's 2 s.
    QSettings(m_dir.filePath("settings.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Device/ReplyWaitMs"), 20000);
    qputenv("QUINTREL_MIDI_API", "alsa");
    qputenv("QUINTREL_HID", "hidapi");
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    qInstallMessageHandler(gatherLine);
    QVERIFY(m_sim.start({"--usb", "--version", "2.6.1", "--serial", "USB-0042", "--firmware-out",
                         path("received.bin")}));

    m_window = std::make_unique<MainWindow>();
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kReplyTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(updates.count() >= 1, kReplyTimeoutMs);
}

void tst_UsbGadgetController::cleanupTestCase()
{
    m_window.reset();
    m_sim.stop();
    qInstallMessageHandler(nullptr);
}

// snd-usb-audio names the client after the USB product string and gives it one port, both
// readable and writable, named "<product> MIDI 1"; the ALSA stand-in has "in" and "out".
void tst_UsbGadgetController::kernelNamesTheControllerFromItsDescriptors()
{
    const QString clients = sequencerClients();
    QVERIFY2(clients.contains(QStringLiteral("\"%1\" [Kernel").arg(kProduct)), qPrintable(clients));
    QVERIFY2(clients.contains(QStringLiteral("Port   0 : \"%1 MIDI 1\" (RWeX)").arg(kProduct)),
             qPrintable(clients));
}

void tst_UsbGadgetController::startupReadsTheControllersConfiguration()
{
    const QByteArray image = m_window->dataManagement()->imageData();
    const QByteArray simImage = m_sim.dumpImage();
    QCOMPARE(simImage.size(), kImageSize);
    QCOMPARE(image.mid(7, 1000), simImage.mid(7, 1000));
    QCOMPARE(image.left(7), bytes({0xF0, 0x02, 0x00, 0x00, 0x00, 0x20, 0x6F}));
}

// 1008 bytes go out in USB MIDI event packets of three bytes each way; every byte must survive
// the write and the reading back.
void tst_UsbGadgetController::writtenConfigurationReadsBackByteExact()
{
    const QByteArray preset = patternPreset(5);
    m_window->dataManagement()->loadPresetData(preset);

    m_window->sendData();

    QVERIFY(m_sim.waitForEvent("received config", kReplyTimeoutMs));
    const QByteArray expected =
        bytes({0xF0, 0x01, 0x00, 0x00, 0x00, 0x20, 0x6F}) + preset.mid(10) + bytes({0xF7});
    QCOMPARE(m_sim.dumpImage(), expected);

    m_window->dataManagement()->loadPresetData(patternPreset(11));
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    m_window->deviceExchange()->getData();
    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
    QCOMPARE(m_window->dataManagement()->imageData().mid(7, 1000), preset.mid(10));
}

void tst_UsbGadgetController::versionAndSerialNumberArrive()
{
    QSignalSpy serials(m_window.get(), &MainWindow::s_snNum);

    m_window->getVerData();

    QTRY_COMPARE_WITH_TIMEOUT(serials.count(), 1, kReplyTimeoutMs);
    QCOMPARE(serials.at(0).at(0).toString(), QString("USB-0042"));
    QCOMPARE(m_window->dataManagement()->getVerInfo(), (QVariantList{2, 6, 1}));
}

// The kernel gives a USB sound card's sequencer client the card's number, so a controller
// pulled out and plugged in between two looks at the ports comes back under the same client
// and port numbers; the editor must still see a new arrival and read it again.
void tst_UsbGadgetController::replugWithinOnePollIsNoticed()
{
    DetectionDevice* detection = m_window->detectionDevice();
    detection->stopWatching();
    const auto watchAgain = qScopeGuard([detection] { detection->startWatching(); });
    const QStringList before = clientsAndPorts();
    QCOMPARE(m_sim.command("unplug"), QString("ok unplugged"));
    QTRY_VERIFY_WITH_TIMEOUT(!kernelListsTheController(), kReplyTimeoutMs);
    m_window->dataManagement()->loadPresetData(patternPreset(7));
    QSignalSpy updates(m_window->dataManagement(), &DataManagement::s_updateDate);
    QCOMPARE(m_sim.command("plug"), QString("ok plugged"));
    QTRY_VERIFY_WITH_TIMEOUT(kernelListsTheController(), kReplyTimeoutMs);
    QCOMPARE(clientsAndPorts(), before);

    detection->startWatching();

    QTRY_COMPARE_WITH_TIMEOUT(updates.count(), 1, kReplyTimeoutMs);
    QVERIFY(m_window->deviceExchange()->isInputOpen());
    QVERIFY(m_window->deviceExchange()->isOutputOpen());
    QCOMPARE(m_window->dataManagement()->imageData().mid(7, 1000), m_sim.dumpImage().mid(7, 1000));
}

// The update-mode device exists only after the controller has left the bus and come back
// under its update-mode identity; while it is there, the udev rule's match keys are read
// against its hidraw node and against another maker's HID device.
void tst_UsbGadgetController::cliUpdateReEnumeratesAndTheUdevRuleMatches()
{
    const UdevRule rule = updateModeRule();
    QVERIFY(!rule.isEmpty());
    QVERIFY(hidrawNodes("4B51", "F070").isEmpty());
    OtherHidDevice other;
    QVERIFY(other.create());
    QTRY_COMPARE_WITH_TIMEOUT(hidrawNodes("046D", "C077").size(), 1, kReplyTimeoutMs);
    QVERIFY(!rule.matches(hidrawNodes("046D", "C077").constFirst()));

    QFile::remove(path("received.bin"));
    // Some 3 s of reports: update mode lasts long enough for the poll below to find its node
    // even on a busy emulated machine.
    const QByteArray firmware = firmwareOf(62 * 300 + 23);
    QVERIFY(writeFile(path("cli-firmware.bin"), firmware));
    QProcess cli;
    cli.start(TestPaths::cli(), {"--settings", TestPaths::cliSettings(path("settings.ini")),
                                 "firmware-update", path("cli-firmware.bin")});
    QStringList updateNodes;
    bool ruleMatched = false;
    while (!cli.waitForFinished(20)) {
        QCoreApplication::processEvents();
        if (updateNodes.isEmpty()) {
            updateNodes = hidrawNodes("4B51", "F070");
            ruleMatched = !updateNodes.isEmpty() && rule.matches(updateNodes.constFirst());
        }
        if (cli.state() == QProcess::NotRunning)
            break;
    }
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(err));
    QCOMPARE(readAll(path("received.bin")).toHex(), firmware.toHex());
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
             QString("the controller is back with firmware 2.6.1\n"));
    QCOMPARE(updateNodes.size(), 1);
    QVERIFY(ruleMatched);
    QVERIFY(hidrawNodes("4B51", "F070").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kReplyTimeoutMs);
}

void tst_UsbGadgetController::editorUpdateEndsInNormalModeWithItsVersion()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceExchange()->isConnected(), kReplyTimeoutMs);
    QFile::remove(path("received.bin"));
    const QByteArray firmware = firmwareOf(62 * 60 + 9);
    QVERIFY(writeFile(path("firmware.bin"), firmware));
    QSignalSpy status(m_window->firmwareUpdate(), &FirmwareUpdate::transStatus);
    QSignalSpy connection(m_window->deviceExchange(), &DeviceExchange::devStateChanged);

    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "onFirmwareUpdate",
                                      Q_ARG(QString, path("firmware.bin"))));

    QVERIFY(status.wait(kUpdateTimeoutMs));
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QVERIFY(m_sim.waitForEvent("normal mode", kReplyTimeoutMs));
    QCOMPARE(readAll(path("received.bin")).toHex(), firmware.toHex());
    QTRY_VERIFY_WITH_TIMEOUT(
        logged("firmware update: the controller is back in normal mode with firmware 2.6.1"),
        kReplyTimeoutMs);
    QVERIFY(m_window->deviceExchange()->isConnected());
    // It left the bus and came back.
    QVERIFY(connection.count() >= 2);
    QCOMPARE(connection.first().at(0).toBool(), false);
    QCOMPARE(connection.last().at(0).toBool(), true);
    QCOMPARE(status.count(), 1);
}

QTEST_MAIN(tst_UsbGadgetController)
#include "tst_UsbGadgetController.moc"
