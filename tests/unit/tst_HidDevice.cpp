/*
 * Runs HidDevice against a fake transport whose state the test shares, so a test sets up
 * interfaces and faults beforehand and afterwards reads what was opened, closed and written. The
 * usual path is to build the state, put a device over it, open it and then move reports. The
 * refusals are checked through the captured log lines too, which are compared word for word. The
 * descriptor tests stand apart: they call the parser on raw bytes with no device.
 */
#include "firmware/HidDevice.h"
#include "firmware/HidReportDescriptor.h"
#include "support/FakeHidTransport.h"
#include "support/MessageCapture.h"

#include <QtTest>

using Device = FakeHidTransport::Device;

namespace {

constexpr quint16 Vid = 0x4B51;
constexpr quint16 Pid = 0xF070;

// The device owns its transport, so the test keeps hold of the shared state instead of the
// transport. The wanted collection is fixed at usage page 1, usage 0, which is why the expected
// log lines end in USPG[0x0001],USG[0x0000].
std::unique_ptr<HidDevice> deviceOver(const std::shared_ptr<Device>& state, quint16 vid = Vid,
                                      quint16 pid = Pid)
{
    return std::make_unique<HidDevice>(vid, pid, 1, 0, std::make_unique<FakeHidTransport>(state));
}

// A system with one interface, the fake's own controller. Tests that need other interfaces fill
// the state themselves.
std::shared_ptr<Device> controller()
{
    auto state = std::make_shared<Device>();
    state->interfaces << FakeHidTransport::controllerInterface();
    return state;
}

} // namespace

/// HidDevice over a fake HID system: what it opens, the reports it moves, its log lines.
class tst_HidDevice : public QObject
{
    Q_OBJECT
private slots:
    void identityZeroDoesNotEnumerate_data();
    void identityZeroDoesNotEnumerate();
    void noMatchingDeviceEndsWithNoMoreItems();
    void interfaceWithoutOutputReportIsSkipped_data();
    void interfaceWithoutOutputReportIsSkipped();
    void writePadsToTheOutputReportLength();
    void readOfAVanishedDeviceReturnsZero();
    void closeReleasesTheInterface();
    void reportLengthsFromTheDescriptor_data();
    void reportLengthsFromTheDescriptor();
};

// Each row clears one half of the identity and leaves the other valid, so either zero alone must
// be enough to refuse.
void tst_HidDevice::identityZeroDoesNotEnumerate_data()
{
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("identityLine");
    QTest::newRow("vendor 0") << 0 << int(Pid)
                              << "VID[0x0000],PID[0xf070],USPG[0x0001],USG[0x0000]. ";
    QTest::newRow("product 0") << int(Vid) << 0
                               << "VID[0x4b51],PID[0x0000],USPG[0x0001],USG[0x0000]. ";
}

void tst_HidDevice::identityZeroDoesNotEnumerate()
{
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(QString, identityLine);
    const auto state = controller();
    const auto device = deviceOver(state, quint16(vid), quint16(pid));
    // Capturing starts after the device is built, so the expected lines are those of open alone.
    MessageCapture capture;
    QVERIFY(!device->open());
    QCOMPARE(
        capture.lines(QtCriticalMsg),
        QStringList({"Parameter not filled. ", "Exclusive[0],OverlapMode[0]. ", identityLine}));
    // The refusal must come before the system is asked for its devices, not after a search that
    // found nothing.
    QCOMPARE(state->enumerations, 0);
    QVERIFY(!device->isOpen());
}

void tst_HidDevice::noMatchingDeviceEndsWithNoMoreItems()
{
    auto state = std::make_shared<Device>();
    // Usage page 1 matches what is wanted, but the vendor and product do not, so the interface
    // must not even be opened.
    state->interfaces << HidTransport::Interface{"/dev/hidraw1", 0x1234, 0x5678, 1, 6};
    const auto device = deviceOver(state);
    MessageCapture capture;
    QVERIFY(!device->open());
    QCOMPARE(capture.lines(QtCriticalMsg), QStringList({"No More Item Left!!!"}));
    // value(0) gives an empty string when nothing was logged, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(capture.lines(QtDebugMsg).value(0),
             QString("----------------VID[0x4b51],PID[0xf070],USPG[0x0001],USG[0x0000] = "));
    QVERIFY(state->opened.isEmpty());
}

void tst_HidDevice::interfaceWithoutOutputReportIsSkipped_data()
{
    QTest::addColumn<bool>("anyCollection");
    QTest::addColumn<QString>("taken");
    QTest::newRow("any collection") << true << "/dev/hidraw8";
    // The wanted collection (page 1, usage 0) is taken by its usage, reports or not.
    QTest::newRow("wanted collection only") << false << "/dev/hidraw8";
}

void tst_HidDevice::interfaceWithoutOutputReportIsSkipped()
{
    QFETCH(bool, anyCollection);
    QFETCH(QString, taken);
    auto state = std::make_shared<Device>();
    // The interface that cannot be written to comes first in the list, so taking the first match
    // would be wrong.
    state->interfaces << HidTransport::Interface{"/dev/hidraw7", Vid, Pid, 0x0C, 0x01}
                      << HidTransport::Interface{"/dev/hidraw8", Vid, Pid, 0x01, 0x00};
    // The first interface has 8 input bytes and no output report; the second has 65 bytes each
    // way.
    state->lengths << qMakePair(QString("/dev/hidraw7"), HidTransport::ReportLengths{8, 0})
                   << qMakePair(QString("/dev/hidraw8"), HidTransport::ReportLengths{65, 65});
    const auto device = deviceOver(state);
    device->setAnyCollection(anyCollection);
    QVERIFY(device->open());
    // Both paths appear because the first interface is opened as well before it is passed over.
    // The one close is that of the first; the second stays open.
    QCOMPARE(state->opened, QStringList({"/dev/hidraw7", taken}));
    QCOMPARE(state->closes, 1);
    QCOMPARE(device->outputReportLength(), 65);
    QCOMPARE(device->inputReportLength(), 65);
}

void tst_HidDevice::writePadsToTheOutputReportLength()
{
    auto state = controller();
    state->lengths << qMakePair(QString("/dev/hidraw7"), HidTransport::ReportLengths{65, 65});
    const auto device = deviceOver(state);
    QVERIFY(device->open());
    // The filler 0x7f cannot be mistaken for the zero that the device has to append.
    const QByteArray data = QByteArray::fromHex("0105").leftJustified(64, '\x7f');
    // The result is the padded length: 64 bytes go in, the output report takes 65, so 65 is
    // returned and one zero byte follows the data.
    QCOMPARE(device->writeReport(reinterpret_cast<const uchar*>(data.constData()), 64), 65);
    QCOMPARE(state->written.value(0), data + QByteArray(1, '\0'));
}

void tst_HidDevice::readOfAVanishedDeviceReturnsZero()
{
    auto state = controller();
    const auto device = deviceOver(state);
    QVERIFY(device->open());
    // The device vanishes after a successful open. Both calls must then give 0, not a negative
    // value.
    state->gone = true;
    unsigned char buffer[64] = {};
    QCOMPARE(device->readReport(buffer, 64, 100), 0);
    QCOMPARE(device->writeReport(buffer, 64), 0);
}

void tst_HidDevice::closeReleasesTheInterface()
{
    // The inner block destroys the device before the last check, so the close made by its
    // destructor is counted.
    auto state = controller();
    {
        const auto device = deviceOver(state);
        QVERIFY(device->open());
        device->close();
        QCOMPARE(state->closes, 1);
        unsigned char buffer[64] = {0x01, 0x05};
        // A write after close is refused with 0, and the same object can be opened again.
        QCOMPARE(device->writeReport(buffer, 64), 0);
        QVERIFY(device->open());
    }
    // One close was asked for and one came from destroying the reopened device.
    QCOMPARE(state->closes, 2);
}

// Lengths are whole bytes including the report ID byte. The keyboard has 8 + 8 input bits, so 2 +
// 1 = 3, and 5 + 3 output bits, so 1 + 1 = 2.
void tst_HidDevice::reportLengthsFromTheDescriptor_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    // Vendor page, report ID 1, 63 bytes each way: the update mode's interface.
    QTest::newRow("vendor, report ID 1")
        << QByteArray::fromHex("0600ff0901a1018501150026ff007508953f0901810209019102c0") << 64
        << 64;
    // No report ID: Windows still counts the zero report ID byte.
    QTest::newRow("keyboard, no report ID")
        << QByteArray::fromHex("05010906a101050719e029e71500250175019508810295017508810395"
                               "0575010508190129059102950175039103c0")
        << 3 << 2;
    // 32 input bytes and the ID byte make 33. A direction without a report gives 0, not 1 for the
    // ID byte alone.
    QTest::newRow("input only") << QByteArray::fromHex("0600ff0901a10175089520810ac0") << 33 << 0;
    // The bytes end inside the input item, which must not be counted or read beyond the end.
    QTest::newRow("cut short") << QByteArray::fromHex("0600ff0901a1017508952081") << 0 << 0;
}

void tst_HidDevice::reportLengthsFromTheDescriptor()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, input);
    QFETCH(int, output);
    const HidTransport::ReportLengths lengths = HidReportDescriptor::reportLengths(descriptor);
    QCOMPARE(lengths.input, input);
    QCOMPARE(lengths.output, output);
}

QTEST_GUILESS_MAIN(tst_HidDevice)
#include "tst_HidDevice.moc"
