/*
 * Plugs in a USB MIDI gadget and moves bytes between the simulator and the raw MIDI device of the
 * gadget's ALSA card, without blocking. send() appends to m_pending, which writePending() drains
 * at once and again whenever the write notifier reports room; readIncoming() feeds what arrives to
 * m_assembler and emits the messages it returns. close() leaves the gadget's layout standing, so
 * the next open() under the same name only has to bind it again.
 */
#include "sim/UsbMidiGadget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// More than a few whole configuration replies waiting for a host that reads nothing is a
// host that is not there.
constexpr int maxPendingBytes = 64 * 1024;

QString readLine(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).trimmed()
                                          : QString();
}

// The card's raw MIDI device, found by the card id the gadget gave it.
QString rawMidiPath(const QString& cardId)
{
    const QDir sound(QStringLiteral("/sys/class/sound"));
    for (const QString& card :
         sound.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::System)) {
        // The entry "card2" with the wanted id leads to /dev/snd/midiC2D0.
        if (readLine(sound.filePath(card) + "/id") == cardId)
            return QStringLiteral("/dev/snd/midiC%1D0").arg(card.mid(4));
    }
    return QString();
}

} // namespace

UsbMidiGadget::UsbMidiGadget(quint16 vendorId, quint16 productId, const QString& serial,
                             QObject* parent)
    : MidiTransport(parent), m_gadget(QStringLiteral("midi"))
{
    m_identity.vendorId = vendorId;
    m_identity.productId = productId;
    m_identity.serial = serial;
}

UsbMidiGadget::~UsbMidiGadget()
{
    close();
}

// ALSA keeps at most 15 characters of a card id. This one has 14; a longer one would be cut, and
// rawMidiPath() would no longer find the card.
QString UsbMidiGadget::cardId()
{
    return QStringLiteral("QuintrelGadget");
}

bool UsbMidiGadget::open(const QString& clientName)
{
    if (isOpen())
        return true;
    m_error.clear();
    m_assembler.reset();
    m_pending.clear();
    const QString unavailable = UsbGadget::unavailableReason();
    if (!unavailable.isEmpty()) {
        m_error = unavailable;
        return false;
    }
    if (!m_gadget.isCreated() || m_identity.product != clientName) {
        m_identity.product = clientName;
        if (!m_gadget.createMidi(m_identity, cardId(), &m_error))
            return false;
    }
    // The order matters: the ALSA card exists only once the gadget is bound. close() pulls the
    // device out again if the raw MIDI device cannot be opened, and leaves m_error as it is for
    // errorText().
    if (!m_gadget.bind(&m_error) || !openRawMidi()) {
        close();
        return false;
    }
    return true;
}

bool UsbMidiGadget::openRawMidi()
{
    const QString path = rawMidiPath(cardId());
    if (path.isEmpty()) {
        m_error = QStringLiteral("the USB MIDI gadget has no ALSA card \"%1\"").arg(cardId());
        return false;
    }
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &UsbMidiGadget::readIncoming);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    // A device with room is writable all the time, so the notifier would fire without end if it
    // were on while nothing is queued.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &UsbMidiGadget::writePending);
    return true;
}

void UsbMidiGadget::close()
{
    // The notifiers go before the descriptor is closed, so that they never watch a number that is
    // closed or reused.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // The card goes with the function when the device is pulled out.
    m_gadget.unbind();
    m_pending.clear();
    m_assembler.reset();
}

bool UsbMidiGadget::send(const QByteArray& message)
{
    // A message is queued whole or not at all: with 65000 bytes waiting, another 1008 would pass
    // the 65536 allowed and are refused. True means queued, not delivered.
    if (!isOpen() || message.isEmpty() || m_pending.size() + message.size() > maxPendingBytes)
        return false;
    m_pending.append(message);
    writePending();
    return true;
}

void UsbMidiGadget::writePending()
{
    while (m_fd >= 0 && !m_pending.isEmpty()) {
        const ssize_t written = ::write(m_fd, m_pending.constData(), size_t(m_pending.size()));
        if (written < 0) {
            // After EAGAIN or EINTR the rest stays queued for the write notifier. With other
            // errors the whole queue is dropped, which also switches the notifier off below.
            if (errno != EAGAIN && errno != EINTR) {
                qWarning() << "quintrel-sim: the USB MIDI gadget refused bytes:"
                           << std::strerror(errno);
                m_pending.clear();
            }
            break;
        }
        m_pending.remove(0, int(written));
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

void UsbMidiGadget::readIncoming()
{
    char buffer[1024];
    // Reads until the device has no more. m_assembler lives across calls because a chunk need not
    // end where a message ends.
    for (;;) {
        const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
        if (size < 0 && errno != EAGAIN && errno != EINTR)
            m_readNotifier->setEnabled(false); // the device went away under us
        if (size <= 0)
            break;
        for (const QByteArray& message : m_assembler.feed(QByteArray(buffer, int(size))))
            emit sysexReceived(message);
    }
}
