#pragma once

#include "firmware/FirmwareServerSettings.h"
#include "firmware/HidSettings.h"
#include "firmware/MyFtp.h"
#include "midi/DetectionSettings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

/// The editor's settings: one INI file ("settings.ini" in the per-user configuration folder,
/// or the file given with --settings). Every key has a compiled-in default; web and server
/// defaults are placeholders under example.com. The language setting lives elsewhere (Trans).
class AppSettings
{
public:
    /// Points every later AppSettings at another file (the --settings option, tests).
    static void setFilePath(const QString& path);
    /// The file in use: the one set with setFilePath, else the per-user default.
    static QString filePath();
    /// Gives `key` another value for the rest of this run without touching the file (--demo
    /// points the firmware check at its own server this way). Reads see it before the file.
    static void overrideForThisRun(const QString& key, const QVariant& value);

    AppSettings();

    QString firmwareHost() const;
    int firmwarePort() const;
    QString firmwareUser() const;
    /// Never log or show this value.
    QString firmwarePassword() const;
    /// How long the online check and download may take (Firmware/StallTimeoutMs,
    /// CheckTimeoutMs, DownloadTimeoutMs) and whether a download that nothing can be checked
    /// against is kept (Firmware/AllowUnverifiedDownload).
    MyFtp::Limits firmwareLimits() const;
    /// The largest firmware file an update takes, in bytes (Firmware/MaxFileSize).
    qint64 maxFirmwareFileSize() const;

    /// Identity texts of the controller's MIDI function, "VID_XXXX&PID_XXXX" each.
    QStringList controllerIds() const;
    /// Identity text of the controller in update mode, "VID_XXXX&PID_XXXX".
    QString updateModeId() const;
    /// Vendor and product ID of the update-mode identity; false when the setting is malformed.
    bool updateModeIds(quint16* vendorId, quint16* productId) const;

    /// A web address from the Links group: UserGuide, Support, Website, Channel,
    /// FeedbackEnglish, FeedbackChinese, LogHeading.
    QUrl link(const QString& name) const;

    /// "auto", "alsa" or "jack"; QUINTREL_MIDI_API overrides the setting.
    QString midiApi() const;
    /// "hidapi" or "sim:<socket path>"; QUINTREL_HID overrides the setting.
    QString hidBackend() const;
    QString serialPort() const;
    /// Whether each configuration write is read back and compared (Device/VerifyWrites, on
    /// unless a controller's firmware stores some value differently).
    bool verifyWrites() const;
    /// Device/ReplyWaitMs: how long a request waits for the controller's answer.
    int replyWaitMs() const;

    /// The values each lower part takes, read now.
    DetectionSettings detectionSettings() const;
    HidSettings hidSettings() const;
    FirmwareServerSettings firmwareServer() const;

    /// Writes a value and keeps the file readable by its owner only.
    void setValue(const QString& key, const QVariant& value);
    QVariant value(const QString& key) const;

private:
    int positiveMs(const QString& key) const;

    QSettings m_settings;
};
