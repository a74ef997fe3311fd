/*
 * Builds a USB device as a directory tree in the kernel's gadget configfs and plugs it into a
 * device controller. createMidi() and createHid() both start with createDevice(), which calls
 * remove() and removeLeftovers() before it makes the directories and writes the identity; then
 * they write the function's attributes and link it into the configuration. bind() comes last, when
 * the layout is complete. Calls that can fail return false and put the reason in the caller's
 * error string.
 */
#include "sim/UsbGadget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

const char gadgetRoot[] = "/sys/kernel/config/usb_gadget";
const char udcRoot[] = "/sys/class/udc";
const char namePrefix[] = "quintrel-sim-";

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Attribute files of configfs take one write() each; a short write is a refusal.
bool writeAttribute(const QString& path, const QByteArray& value, QString* error)
{
    // Unbuffered hands the bytes to the kernel inside write(), so a refusal shows in its result
    // and not at a later flush.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(value) != value.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Pads to four digits: 0x70 becomes "0x0070".
QByteArray hex4(quint16 value)
{
    return "0x" + QByteArray::number(value, 16).rightJustified(4, '0');
}

QString firstController()
{
    // Entries of a sysfs class are links to directories, which QDir::Dirs lists too. An empty list
    // gives an empty name, the sign for no controller.
    const QStringList controllers =
        QDir(QString::fromLatin1(udcRoot)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return controllers.value(0);
}

bool makeDirectory(const QString& path, QString* error)
{
    if (QDir().mkpath(path))
        return true;
    *error = QStringLiteral("cannot make %1").arg(path);
    return false;
}

} // namespace

// Works out the path but makes nothing on disk: role "midi" in process 1234 gives
// quintrel-sim-1234-midi. removeLeftovers() reads the process number back out of this name, so the
// two must change together.
UsbGadget::UsbGadget(const QString& role)
    : m_path(QStringLiteral("%1/%2%3-%4")
                 .arg(QLatin1String(gadgetRoot), QLatin1String(namePrefix))
                 .arg(QCoreApplication::applicationPid())
                 .arg(role))
{
}

UsbGadget::~UsbGadget()
{
    remove();
}

QString UsbGadget::unavailableReason()
{
    if (!QFileInfo(QString::fromLatin1(gadgetRoot)).isDir())
        return QStringLiteral("no USB gadget configfs at %1 (configfs and libcomposite)")
            .arg(QLatin1String(gadgetRoot));
    if (firstController().isEmpty())
        return QStringLiteral("no USB device controller in %1 (dummy_hcd)")
            .arg(QLatin1String(udcRoot));
    return QString();
}

// The attributes are written before linkFunction() because the kernel refuses to change them once
// the function is part of a configuration.
bool UsbGadget::createMidi(const Identity& identity, const QString& cardId, QString* error)
{
    if (!createDevice(identity, QStringLiteral("midi.usb0"), error))
        return false;
    const QString function = functionPath();
    return writeAttribute(function + "/in_ports", "1", error) &&
           writeAttribute(function + "/out_ports", "1", error) &&
           writeAttribute(function + "/id", cardId.toUtf8(), error) && linkFunction(error);
}

bool UsbGadget::createHid(const Identity& identity, const QByteArray& reportDescriptor,
                          int reportLength, QString* error)
{
    if (!createDevice(identity, QStringLiteral("hid.usb0"), error))
        return false;
    const QString function = functionPath();
    return writeAttribute(function + "/protocol", "0", error) &&
           writeAttribute(function + "/subclass", "0", error) &&
           writeAttribute(function + "/report_length", QByteArray::number(reportLength), error) &&
           writeAttribute(function + "/report_desc", reportDescriptor, error) &&
           linkFunction(error);
}

bool UsbGadget::createDevice(const Identity& identity, const QString& function, QString* error)
{
    remove();
    removeLeftovers();
    const QString strings = m_path + "/strings/0x409";
    if (!makeDirectory(strings, error) || !makeDirectory(m_path + "/configs/c.1", error) ||
        !makeDirectory(m_path + "/functions/" + function, error))
        return false;
    m_function = function;
    return writeAttribute(m_path + "/idVendor", hex4(identity.vendorId), error) &&
           writeAttribute(m_path + "/idProduct", hex4(identity.productId), error) &&
           writeAttribute(m_path + "/bcdUSB", "0x0200", error) &&
           writeAttribute(strings + "/manufacturer", "Kalvor", error) &&
           writeAttribute(strings + "/product", identity.product.toUtf8(), error) &&
           writeAttribute(strings + "/serialnumber", identity.serial.toUtf8(), error);
}

bool UsbGadget::linkFunction(QString* error)
{
    const QString link = m_path + "/configs/c.1/" + m_function;
    if (::symlink(QFile::encodeName(functionPath()).constData(),
                  QFile::encodeName(link).constData()) == 0)
        return true;
    *error = QStringLiteral("cannot add %1 to the configuration: %2").arg(m_function, errnoText());
    return false;
}

QString UsbGadget::functionPath() const
{
    return m_path + "/functions/" + m_function;
}

bool UsbGadget::bind(QString* error)
{
    if (m_bound)
        return true;
    const QString controller = firstController();
    if (controller.isEmpty()) {
        *error = unavailableReason();
        return false;
    }
    // The write returns once the function is bound; the host side enumerates the device
    // shortly after.
    if (!writeAttribute(m_path + "/UDC", controller.toLatin1(), error))
        return false;
    m_bound = true;
    return true;
}

void UsbGadget::unbind()
{
    if (!m_bound)
        return;
    QString ignored;
    // The newline stands for an empty controller name, which detaches the gadget; an empty value
    // would write no bytes. m_bound is cleared even if this fails.
    writeAttribute(m_path + "/UDC", "\n", &ignored);
    m_bound = false;
}

// configfs removes a gadget only piece by piece, innermost first.
void UsbGadget::remove()
{
    if (!QFileInfo(m_path).isDir())
        return;
    // The UDC file is tried even when m_bound is false; the refusal for a gadget that was not
    // plugged in is ignored.
    if (m_bound || QFile::exists(m_path + "/UDC")) {
        QString ignored;
        writeAttribute(m_path + "/UDC", "\n", &ignored);
    }
    m_bound = false;
    const QByteArray path = QFile::encodeName(m_path);
    const QDir config(m_path + "/configs/c.1");
    for (const QFileInfo& entry : config.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            ::unlink(QFile::encodeName(entry.filePath()).constData());
    }
    ::rmdir((path + "/configs/c.1/strings/0x409").constData());
    ::rmdir((path + "/configs/c.1").constData());
    // The functions directory itself goes with the gadget's, and configfs drops attribute files
    // with their directory, so neither is removed here.
    const QDir functions(m_path + "/functions");
    for (const QString& name : functions.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ::rmdir(QFile::encodeName(functions.filePath(name)).constData());
    ::rmdir((path + "/strings/0x409").constData());
    ::rmdir(path.constData());
    m_function.clear();
}

// A simulator that was killed leaves its gadget behind, still holding the device controller.
void UsbGadget::removeLeftovers()
{
    const QDir root(QString::fromLatin1(gadgetRoot));
    const QString prefix = QString::fromLatin1(namePrefix);
    for (const QString& name : root.entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "quintrel-sim-1234-midi" is cut to "1234-midi" and then to 1234. Text that is not a
        // number gives 0 and is skipped below.
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong();
        // kill() with signal 0 delivers nothing and only asks whether the process exists. ESRCH
        // alone counts as dead, since EPERM means a live process of another user. Numbers of 0 or
        // less must not reach kill(), which takes them as process groups. This process's own
        // number is skipped because it may hold a second gadget under another role.
        if (pid <= 0 || pid == QCoreApplication::applicationPid() || ::kill(pid_t(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        // The constructor touches no files, so this object can be pointed at the leftover's path;
        // its destructor then runs remove() there at the end of the pass.
        UsbGadget leftover{QString()};
        leftover.m_path = root.filePath(name);
        leftover.m_bound = true;
    }
}
