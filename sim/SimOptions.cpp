/*
 * Turns the command line into a SimOptions and supplies the help text. parse() lets Qt split the
 * arguments, then checks the options one after another and returns at the first problem with
 * `error` set. The fields after that point have not been filled in, so a caller has to look at
 * `error` before using the rest. The order of the checks matters for --usb, which overwrites two
 * fields that have been checked before.
 */
#include "sim/SimOptions.h"

#include "sim/MidiTransport.h"

#include <QCommandLineParser>

namespace {

// The third argument, the value's name, is what makes Qt expect a value after the option; help,
// unplugged and usb are built without one and are plain switches.
QCommandLineOption valueOption(const char* name, const char* description, const char* value)
{
    return {QString::fromLatin1(name), QString::fromLatin1(description),
            QString::fromLatin1(value)};
}

} // namespace

SimOptions SimOptions::parse(const QStringList& arguments)
{
    // Declared by hand like the others, so that parse() only records the request and the caller
    // decides when to print helpText().
    const QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    const QCommandLineOption name = valueOption("name", "MIDI client name.", "text");
    const QCommandLineOption midi = valueOption("midi", "MIDI system.", "jack|alsa");
    const QCommandLineOption preset = valueOption("preset", "Start from a preset file.", "file");
    const QCommandLineOption version = valueOption("version", "Firmware version.", "A.B.C");
    const QCommandLineOption serial = valueOption("serial", "Serial number.", "text");
    const QCommandLineOption control = valueOption("control-socket", "Control socket.", "path");
    const QCommandLineOption hid = valueOption("hid-socket", "HID socket.", "path");
    const QCommandLineOption hidDevice = valueOption("hid", "Update mode's HID.", "socket|uhid");
    const QCommandLineOption firmware = valueOption("firmware-out", "Firmware file.", "file");
    const QCommandLineOption fault = valueOption("fault", "Fault to show.", "name");
    const QCommandLineOption unplugged(QStringLiteral("unplugged"), "Start without MIDI ports.");
    const QCommandLineOption usb(QStringLiteral("usb"), "Be a USB gadget.");
    QCommandLineParser parser;
    // An option has to be registered here as well as declared above; otherwise the parser reports
    // it as unknown.
    parser.addOptions({help, name, midi, preset, version, serial, control, hid, hidDevice, firmware,
                       fault, unplugged, usb});

    SimOptions options;
    // parse() hands errors back, where QCommandLineParser::process() would print them and end the
    // program. Qt takes the first entry of `arguments` for the program's name and skips it.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("unexpected argument: %1")
                            .arg(parser.positionalArguments().constFirst());
        return options;
    }
    // Help does not cut the checks short: "--help --fault x" comes back with both showHelp and
    // `error` set.
    options.showHelp = parser.isSet(help);
    // value() gives an empty string for an option that is absent, so the isSet() test is what
    // preserves the default name.
    if (parser.isSet(name))
        options.clientName = parser.value(name);
    if (parser.isSet(midi))
        options.midiSystem = parser.value(midi);
    // Refuses "--midi usb" too, because systemNames() does not list the gadget.
    if (!MidiTransport::systemNames().contains(options.midiSystem)) {
        options.error =
            QStringLiteral("--midi takes %1, not \"%2\"")
                .arg(MidiTransport::systemNames().join(QStringLiteral(" or ")), options.midiSystem);
        return options;
    }
    // These three have no isSet() test: a path that was not given simply ends up empty.
    options.presetFile = parser.value(preset);
    options.controlSocket = parser.value(control);
    options.hidSocket = parser.value(hid);
    if (parser.isSet(hidDevice))
        options.hidDevice = parser.value(hidDevice);
    // Compares the default as well as a given value, so a changed default has to be one of these
    // two names.
    if (options.hidDevice != QLatin1String("socket") &&
        options.hidDevice != QLatin1String("uhid")) {
        options.error =
            QStringLiteral("--hid takes socket or uhid, not \"%1\"").arg(options.hidDevice);
        return options;
    }
    // Has to come after the two checks above, since both would refuse the value "usb" that is
    // stored here.
    if (parser.isSet(usb)) {
        // Asks whether the options were given, not what they say, so "--usb --midi jack" is an
        // error even though jack is the default.
        if (parser.isSet(midi) || parser.isSet(hidDevice)) {
            options.error = QStringLiteral("--usb chooses both the MIDI and the HID; leave out "
                                           "--midi and --hid");
            return options;
        }
        options.midiSystem = QStringLiteral("usb");
        options.hidDevice = QStringLiteral("usb");
    }
    options.firmwareOut = parser.value(firmware);
    options.unplugged = parser.isSet(unplugged);
    if (parser.isSet(version)) {
        // Both a wrong form such as "1.2" and a number out of range such as "1.2.128" come back as
        // nullopt and share one message.
        const auto parsed = SimController::versionFromText(parser.value(version));
        if (!parsed) {
            options.error = QStringLiteral("--version wants A.B.C, three numbers 0 to 127, not "
                                           "\"%1\"")
                                .arg(parser.value(version));
            return options;
        }
        options.version = *parsed;
    }
    if (parser.isSet(serial)) {
        options.serial = parser.value(serial).toUtf8();
        // Counts bytes, not characters: seven two-byte letters make 14 bytes and are too long. A
        // single such letter passes here and is caught by the 7-bit check below. An empty serial
        // passes both.
        if (options.serial.size() > SimController::serialMaxBytes) {
            options.error = QStringLiteral("--serial takes at most %1 bytes of UTF-8")
                                .arg(SimController::serialMaxBytes);
            return options;
        }
        if (!SimController::isSerialText(options.serial)) {
            options.error = QStringLiteral("--serial takes 7-bit text only (bytes 01 to 7F)");
            return options;
        }
    }
    if (parser.isSet(fault)) {
        // Names must match exactly, including case; "none" is a valid name too. The message takes
        // its list from the same table as the lookup, so the two agree.
        const auto parsed = SimController::faultFromName(parser.value(fault));
        if (!parsed) {
            options.error = QStringLiteral("unknown fault \"%1\"; known faults: %2")
                                .arg(parser.value(fault),
                                     SimController::faultNames().join(QStringLiteral(", ")));
            return options;
        }
        options.fault = *parsed;
    }
    // Catches an explicit --name "". It needs no return of its own, as nothing follows it.
    if (options.clientName.isEmpty())
        options.error = QStringLiteral("--name must not be empty");
    return options;
}

QString SimOptions::helpText()
{
    // Written by hand, apart from the option descriptions in parse(). The fault names, the
    // defaults and the 13-byte limit are repeated here as plain text, so a change to one of them
    // has to be made here too; a new row in the fault table shows up in the --fault error message
    // but not in this text.
    return QStringLiteral(
        "Usage: quintrel-sim [options]\n"
        "Simulated Kalvor Quintrel M70 controller on JACK MIDI (the server JACK_DEFAULT_SERVER\n"
        "names) or on the ALSA sequencer.\n"
        "\n"
        "Options:\n"
        "  --name TEXT            MIDI client name (default \"Kalvor Quintrel M70\")\n"
        "  --midi jack|alsa       MIDI system of the ports (default jack)\n"
        "  --preset FILE.stm      start from a preset file instead of the built-in pattern\n"
        "  --version A.B.C        firmware version reported (default 1.2.3)\n"
        "  --serial TEXT          serial number reported (default \"KQ70-000001\", <= 13 bytes)\n"
        "  --control-socket PATH  also accept control lines on a local socket at PATH\n"
        "  --hid-socket PATH      serve update mode's HID reports on a local socket at PATH\n"
        "                         (without it the update-mode request is ignored)\n"
        "  --hid uhid             serve update mode as a real HID device through /dev/uhid\n"
        "                         (hidraw, the editor's Hid/Backend hidapi) instead\n"
        "  --usb                  be a USB device through the kernel's gadget configfs (on\n"
        "                         dummy_hcd): USB MIDI in normal mode, which snd-usb-audio\n"
        "                         names after --name; in update mode a second device with a\n"
        "                         HID function (usbhid, hidraw) under the update-mode IDs\n"
        "  --firmware-out FILE    where update mode writes the firmware it received\n"
        "  --fault NAME           none | no-reply | short-reply | unknown-reply |\n"
        "                         corrupt-store | half-reply | long-reply | garbage-reply |\n"
        "                         prefixed-reply | late-reply | rejected-erase |\n"
        "                         hid-silence | slow-hid | hid-unplug\n"
        "  --unplugged            start without MIDI ports\n"
        "  -h, --help             show this help and exit\n"
        "\n"
        "Control lines (standard input, and the control socket), one answer line each:\n"
        "  unplug | plug | serial TEXT | dump | fault NAME | quit\n");
}
