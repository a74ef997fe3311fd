/*
 * Finds, opens and talks to HID devices through hidapi. One device is open at a time; its handle
 * and path are set and cleared together, because the path later leads to the report descriptor in
 * sysfs. Calls made without an open device return an error or empty lengths.
 */
#include "firmware/HidapiTransport.h"

#include "firmware/HidReportDescriptor.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <hidapi/hidapi.h>

namespace {

// hidapi keeps its own state once initialised; hid_exit would pull it from under other
// objects, so it is left to the process's end.
bool initialised()
{
    // The static runs hid_init once and keeps its result, so a failed start is not tried again.
    static const bool ok = hid_init() == 0;
    return ok;
}

QString wideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

QByteArray sysfsDescriptor(const QString& devicePath)
{
    // For /dev/hidraw3 this reads /sys/class/hidraw/hidraw3/device/report_descriptor.
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor")
                   .arg(QFileInfo(devicePath).fileName()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HidapiTransport::HidapiTransport() = default;

HidapiTransport::~HidapiTransport()
{
    close();
}

QList<HidTransport::Interface> HidapiTransport::enumerate(quint16 vendorId, quint16 productId)
{
    QList<Interface> found;
    if (!initialised()) {
        qCritical() << "hidapi cannot be initialised";
        return found;
    }
    hid_device_info* list = hid_enumerate(vendorId, productId);
    QSet<QString> seen;
    // hidraw lists one entry per usage pair, all with the same path.
    for (hid_device_info* info = list; info; info = info->next) {
        const QString path = QString::fromLocal8Bit(info->path);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        found.append({path, info->vendor_id, info->product_id, info->usage_page, info->usage});
    }
    hid_free_enumeration(list);
    return found;
}

bool HidapiTransport::open(const QString& path)
{
    // Reopening would otherwise leak the earlier handle.
    close();
    if (!initialised())
        return false;
    m_device = hid_open_path(path.toLocal8Bit().constData());
    if (!m_device) {
        // A failed open yields no handle, so the error text is asked for with a null device.
        qDebug().noquote()
            << QStringLiteral("cannot open %1: %2").arg(path, wideText(hid_error(nullptr)));
        return false;
    }
    m_path = path;
    return true;
}

void HidapiTransport::close()
{
    if (m_device)
        hid_close(m_device);
    m_device = nullptr;
    m_path.clear();
}

HidTransport::ReportLengths HidapiTransport::reportLengths()
{
    if (!m_device)
        return {};
    const ReportLengths lengths = HidReportDescriptor::reportLengths(sysfsDescriptor(m_path));
    // Both lengths are zero when the descriptor could not be read. A single zero is kept, as a
    // device may have reports in one direction only.
    if (lengths.input == 0 && lengths.output == 0)
        return {FallbackReportLength, FallbackReportLength};
    return lengths;
}

int HidapiTransport::write(const uchar* data, int length)
{
    if (!m_device)
        return -1;
    // hidapi takes the first byte as the report ID, 0 for a device without numbered reports.
    return hid_write(m_device, data, size_t(length));
}

int HidapiTransport::read(uchar* buffer, int length, int timeoutMs)
{
    if (!m_device)
        return -1;
    // hidapi returns 0 when the time runs out and -1 on an error.
    return hid_read_timeout(m_device, buffer, size_t(length), timeoutMs);
}
