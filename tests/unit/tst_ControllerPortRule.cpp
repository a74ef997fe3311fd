/*
 * Checks, row by row, how a MIDI port is judged to belong to the controller and which device name
 * it is given. Qt Test runs each test function once per row of its `_data` twin. The port rows
 * pair a name with an identity and go through one rule built from two USB ids. The remaining rows
 * try the parsing of an identity string on its own.
 */
#include "midi/AlsaUsbIdentity.h"
#include "midi/ControllerPortRule.h"

#include <QtTest>

/// Which ports are the controller's: by client name, and by USB identity where the port's
/// identity carries one (ALSA's clients of USB sound cards).
class tst_ControllerPortRule : public QObject
{
    Q_OBJECT
private slots:
    void portsAreTheControllersByNameAndUsbIdentity_data();
    void portsAreTheControllersByNameAndUsbIdentity();
    void usbIdIsTakenFromAnIdentity_data();
    void usbIdIsTakenFromAnIdentity();
};

void tst_ControllerPortRule::portsAreTheControllersByNameAndUsbIdentity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("isController");
    QTest::addColumn<QString>("deviceName");

    const QString kernelPort = "Kalvor Quintrel M70:Kalvor Quintrel M70 MIDI 1 24:0";
    QTest::newRow("program's client, no USB identity") << "Kalvor Quintrel M70:in 128:0"
                                                       << "128:0" << true << "Kalvor Quintrel M70";
    QTest::newRow("JACK port") << "Kalvor Quintrel M70:out"
                               << "9c1e-77" << true << "Kalvor Quintrel M70";
    QTest::newRow("USB device, first identity")
        << kernelPort << "24:0 VID_4B51&PID_0070 usb 1-3" << true << "Kalvor Quintrel M70";
    QTest::newRow("USB device, second identity")
        << kernelPort << "24:0 VID_4B51&PID_0071 usb 1-9" << true << "Kalvor Quintrel M70";
    // The client name fits here, yet the foreign id rules the port out. The id is appended to the
    // device name, which keeps it apart from the controller's own.
    QTest::newRow("USB device of another maker")
        << kernelPort << "24:0 VID_1234&PID_0070 usb 1-4" << false
        << "Kalvor Quintrel M70 (VID_1234&PID_0070)";
    // Vendor and product have to match together: 4B51 alone does not make the port the
    // controller's.
    QTest::newRow("controller's vendor, update-mode product")
        << kernelPort << "24:0 VID_4B51&PID_F070 usb 1-5" << false
        << "Kalvor Quintrel M70 (VID_4B51&PID_F070)";
    // A listed USB id does not help a client of another name, and its device name stays plain.
    QTest::newRow("other client on the controller's USB identity")
        << "Other Pads:Other Pads MIDI 1 28:0"
        << "28:0 VID_4B51&PID_0070 usb 1-6" << false << "Other Pads";
}

void tst_ControllerPortRule::portsAreTheControllersByNameAndUsbIdentity()
{
    QFETCH(QString, name);
    QFETCH(QString, identity);
    QFETCH(bool, isController);
    QFETCH(QString, deviceName);
    // The second identity written in lower case, as a user may edit the setting.
    const ControllerPortRule rule({"VID_4B51&PID_0070", "vid_4b51&pid_0071"});

    QCOMPARE(rule.isController({name, identity}), isController);
    QCOMPARE(rule.deviceName({name, identity}), deviceName);
}

void tst_ControllerPortRule::usbIdIsTakenFromAnIdentity_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("usbId");
    QTest::newRow("USB sound card") << "24:1 VID_4B51&PID_0070 usb 1-12"
                                    << "VID_4B51&PID_0070";
    // Without a USB part the result is empty. QCOMPARE treats a null and an empty QString as
    // equal, so either passes.
    QTest::newRow("numbers only") << "130:0"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ControllerPortRule::usbIdIsTakenFromAnIdentity()
{
    QFETCH(QString, identity);
    QFETCH(QString, usbId);
    QCOMPARE(AlsaUsbIdentity::usbIdOf(identity), usbId);
}

QTEST_GUILESS_MAIN(tst_ControllerPortRule)
#include "tst_ControllerPortRule.moc"
