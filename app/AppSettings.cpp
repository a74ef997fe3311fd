/*
 * Resolves a setting in layers: an override for this run wins over the INI file, which wins over
 * the compiled-in default; for the MIDI API and the HID backend an environment variable comes
 * before all three. The typed getters read through value(), and the numeric and ID getters that
 * check their input do so because the file can hold any text. The path and the overrides are
 * shared by all instances, while each instance fixes its own file on construction. The grouped
 * getters at the end bundle single settings for other parts of the program.
 */
#include "app/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

QString s_filePath;
// Nothing here removes an entry, so an override lasts until the process ends.
QHash<QString, QVariant> s_overrides;

QVariant defaultValue(const QString& key)
{
    static const QHash<QString, QVariant> defaults = {
        {"Firmware/Host", "firmware.example.com"},
        {"Firmware/Port", 21},
        {"Firmware/User", "quintrel"},
        {"Firmware/Password", ""},
        {"Firmware/StallTimeoutMs", 20000},
        {"Firmware/CheckTimeoutMs", 30000},
        {"Firmware/DownloadTimeoutMs", 60000},
        {"Firmware/AllowUnverifiedDownload", false},
        {"Firmware/MaxFileSize", 1024 * 1024},
        {"Usb/ControllerIds", QStringList{"VID_4B51&PID_0070", "VID_4B51&PID_0071"}},
        {"Usb/UpdateModeId", "VID_4B51&PID_F070"},
        {"Links/UserGuide", "https://www.example.com/quintrel-m70/user-guide"},
        {"Links/Support", "https://www.example.com/support"},
        {"Links/Website", "https://www.example.com/"},
        {"Links/Channel", "https://www.example.com/channel"},
        {"Links/FeedbackEnglish", "https://www.example.com/feedback"},
        {"Links/FeedbackChinese", "https://www.example.com/zh/feedback"},
        {"Links/LogHeading", "https://www.example.com/quintrel-m70"},
        {"Midi/Api", "auto"},
        {"Hid/Backend", "hidapi"},
        {"Serial/Port", "/dev/ttyUSB0"},
        {"Device/VerifyWrites", true},
        {"Device/ReplyWaitMs", 2000},
    };
    // A key missing from the table gives an invalid QVariant, which the getters turn into an empty
    // text, 0 or false, so a misspelt key raises no error.
    return defaults.value(key);
}

QString fromEnvironmentOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset.
    return value.isEmpty() ? fallback : value;
}

} // namespace

void AppSettings::setFilePath(const QString& path)
{
    s_filePath = path;
}

QString AppSettings::filePath()
{
    if (!s_filePath.isEmpty())
        return s_filePath;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.ini");
}

AppSettings::AppSettings() : m_settings(filePath(), QSettings::IniFormat) {}

void AppSettings::overrideForThisRun(const QString& key, const QVariant& value)
{
    s_overrides.insert(key, value);
}

QVariant AppSettings::value(const QString& key) const
{
    // Searching by iterator lets even an override holding an invalid QVariant hide the file's
    // value.
    const auto overridden = s_overrides.constFind(key);
    if (overridden != s_overrides.cend())
        return overridden.value();
    // The default stands in only for an absent key; a garbled value comes back as it is, for the
    // caller to check.
    return m_settings.value(key, defaultValue(key));
}

void AppSettings::setValue(const QString& key, const QVariant& value)
{
    QDir().mkpath(QFileInfo(m_settings.fileName()).absolutePath());
    // A key overridden for this run still reads as its override after this.
    m_settings.setValue(key, value);
    // Writes the file out now, so that it exists when its permissions are set.
    m_settings.sync();
    // The file may hold Firmware/Password as plain text.
    QFile::setPermissions(m_settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

QString AppSettings::firmwareHost() const
{
    return value("Firmware/Host").toString();
}

int AppSettings::firmwarePort() const
{
    return value("Firmware/Port").toInt();
}

QString AppSettings::firmwareUser() const
{
    return value("Firmware/User").toString();
}

QString AppSettings::firmwarePassword() const
{
    return value("Firmware/Password").toString();
}

// A malformed or non-positive number takes the default, so a garbled file cannot make
// every request fail at once or wait for ever.
int AppSettings::positiveMs(const QString& key) const
{
    bool ok = false;
    const int ms = value(key).toInt(&ok);
    // For Firmware/StallTimeoutMs, "20s" fails the conversion and "0" the range test, so both give
    // 20000.
    return ok && ms > 0 ? ms : defaultValue(key).toInt();
}

MyFtp::Limits AppSettings::firmwareLimits() const
{
    MyFtp::Limits limits;
    limits.stallMs = positiveMs(QStringLiteral("Firmware/StallTimeoutMs"));
    limits.checkMs = positiveMs(QStringLiteral("Firmware/CheckTimeoutMs"));
    limits.downloadMs = positiveMs(QStringLiteral("Firmware/DownloadTimeoutMs"));
    limits.allowUnverifiedDownload = value("Firmware/AllowUnverifiedDownload").toBool();
    return limits;
}

qint64 AppSettings::maxFirmwareFileSize() const
{
    bool ok = false;
    const qint64 size = value("Firmware/MaxFileSize").toLongLong(&ok);
    return ok && size > 0 ? size : defaultValue("Firmware/MaxFileSize").toLongLong();
}

QStringList AppSettings::controllerIds() const
{
    return value("Usb/ControllerIds").toStringList();
}

QString AppSettings::updateModeId() const
{
    return value("Usb/UpdateModeId").toString();
}

bool AppSettings::updateModeIds(quint16* vendorId, quint16* productId) const
{
    const QString id = updateModeId().toUpper();
    // The 17 characters are "VID_" at 0, four digits at 4, "&PID_" at 8 and four digits at 13;
    // "vid_4b51&pid_f070" passes thanks to toUpper() and gives 0x4B51 and 0xF070.
    if (id.size() != 17 || !id.startsWith("VID_") || id.mid(8, 5) != "&PID_")
        return false;
    bool vendorOk = false;
    bool productOk = false;
    const uint vendor = id.mid(4, 4).toUInt(&vendorOk, 16);
    const uint product = id.mid(13, 4).toUInt(&productOk, 16);
    // Both parts are checked before either output is written, so a false return leaves the
    // caller's variables untouched.
    if (!vendorOk || !productOk)
        return false;
    *vendorId = quint16(vendor);
    *productId = quint16(product);
    return true;
}

QUrl AppSettings::link(const QString& name) const
{
    return QUrl(value(QStringLiteral("Links/") + name).toString());
}

QString AppSettings::midiApi() const
{
    return fromEnvironmentOr("QUINTREL_MIDI_API", value("Midi/Api").toString()).toLower();
}

QString AppSettings::hidBackend() const
{
    // Unlike midiApi(), this keeps the case, since a "sim:" value carries a socket path.
    return fromEnvironmentOr("QUINTREL_HID", value("Hid/Backend").toString());
}

QString AppSettings::serialPort() const
{
    return value("Serial/Port").toString();
}

bool AppSettings::verifyWrites() const
{
    return value("Device/VerifyWrites").toBool();
}

int AppSettings::replyWaitMs() const
{
    bool ok = false;
    const int ms = value("Device/ReplyWaitMs").toInt(&ok);
    // Anything under 100 ms is refused: 99 gives 2000, the same number as in the defaults table,
    // so change both together.
    return ok && ms >= 100 ? ms : 2000;
}

DetectionSettings AppSettings::detectionSettings() const
{
    DetectionSettings settings;
    settings.controllerIds = controllerIds();
    // For a malformed identity the flag is false and the two IDs keep their initial values.
    settings.updateModeIdKnown =
        updateModeIds(&settings.updateModeVendorId, &settings.updateModeProductId);
    return settings;
}

HidSettings AppSettings::hidSettings() const
{
    HidSettings settings;
    settings.backend = hidBackend();
    settings.updateModeId = updateModeId();
    settings.updateModeIdKnown = updateModeIds(&settings.vendorId, &settings.productId);
    return settings;
}

FirmwareServerSettings AppSettings::firmwareServer() const
{
    // Values are matched by position, and swapping two texts such as user and password would still
    // compile.
    return {firmwareHost(), firmwarePort(), firmwareUser(), firmwarePassword()};
}
