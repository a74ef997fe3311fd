/*
 * Turns a sequencer client number into a sound card number, looks up that card's USB device in
 * sysfs and joins its attribute files into one text. An empty text means that no USB device was
 * found. The pattern in usbIdOf depends on the format ofClient writes, upper-case digits included,
 * so the two must change together.
 */
#include "midi/AlsaUsbIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The kernel's numbering of its sequencer clients (sound/core/seq/seq_clientmgr.c).
constexpr int firstCardClient = 16;
constexpr int clientsPerCard = 4;
constexpr int maxCards = 32;

QString attribute(const QString& directory, const char* name)
{
    QFile file(directory + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QString();
}

// The card's device is a USB interface; the USB device holding the IDs is a parent of it.
QString usbDeviceOfCard(int card)
{
    // Resolved to the real path, because the parents of the link itself are not the USB device's
    // folders. A missing card gives an empty path, which skips the loop.
    QString directory =
        QFileInfo(QStringLiteral("/sys/class/sound/card%1/device").arg(card)).canonicalFilePath();
    for (int level = 0; level < 3 && !directory.isEmpty(); ++level) {
        if (QFile::exists(directory + QLatin1String("/idVendor")))
            return directory;
        directory = directory.section(QLatin1Char('/'), 0, -2);
    }
    return QString();
}

} // namespace

QString AlsaUsbIdentity::ofClient(int client)
{
    if (client < firstCardClient || client >= firstCardClient + clientsPerCard * maxCards)
        return QString();
    // Clients 24 to 27 all give card 2: (24 - 16) / 4 up to (27 - 16) / 4, rounded down.
    const QString device = usbDeviceOfCard((client - firstCardClient) / clientsPerCard);
    if (device.isEmpty())
        return QString();
    return QStringLiteral("VID_%1&PID_%2 usb %3-%4")
        .arg(attribute(device, "idVendor").toUpper(), attribute(device, "idProduct").toUpper(),
             attribute(device, "busnum"), attribute(device, "devnum"));
}

QString AlsaUsbIdentity::usbIdOf(const QString& identity)
{
    static const QRegularExpression usbId(QStringLiteral("VID_[0-9A-F]{4}&PID_[0-9A-F]{4}"));
    return usbId.match(identity).captured(0);
}
