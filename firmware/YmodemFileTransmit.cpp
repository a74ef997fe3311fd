/*
 * Runs the YMODEM engine from the Qt event loop: a read timer makes one engine step per tick, and
 * the engine calls back for file data and serial input and output. m_status decides whether
 * stepping goes on, which it does only for StatusEstablish and StatusTransmit. An ending stores
 * its final status and starts the write timer, whose timeout closes the port and only then reports
 * the result.
 */
#include "firmware/YmodemFileTransmit.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSerialPort>
#include <QTimer>
#include <cstring>

namespace {

// At one step per 10 ms, 499 + 1 silent steps make a waiting period of about 5 s. The engine gives
// up when the count divided by 500 exceeds 5, so at step 3000, after about 30 s.
constexpr uint32_t DefaultTickDivider = 499;
constexpr uint32_t DefaultMaxPeriods = 5;
// The 1000th rejection of the same block ends the transfer.
constexpr uint32_t DefaultMaxErrors = 999;
constexpr int StepIntervalMs = 10;
// Lets the last bytes (an acknowledgement's answer, the cancel bytes) leave before the port
// closes.
constexpr int ClosingDelayMs = 100;
constexpr qint32 BaudRate = 115200;

} // namespace

YmodemFileTransmit::YmodemFileTransmit(QObject* parent)
    : QObject(parent), Ymodem(DefaultTickDivider, DefaultMaxPeriods, DefaultMaxErrors),
      m_file(new QFile), m_readTimer(new QTimer), m_writeTimer(new QTimer),
      m_serialPort(new QSerialPort)
{
    qRegisterMetaType<YmodemFileTransmit::Status>("YmodemFileTransmit::Status");
    m_serialPort->setBaudRate(BaudRate, QSerialPort::AllDirections);
    m_serialPort->setDataBits(QSerialPort::Data8);
    m_serialPort->setStopBits(QSerialPort::OneStop);
    m_serialPort->setParity(QSerialPort::NoParity);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_readTimer, &QTimer::timeout, this, &YmodemFileTransmit::readTimeOut);
    connect(m_writeTimer, &QTimer::timeout, this, &YmodemFileTransmit::writeTimeOut);
    // Only a lost device is handled here; a port that fails to open is left to the caller of
    // startTransmit().
    connect(m_serialPort, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError)
                    portFailed();
            });
}

// These objects were created without a parent, so Qt does not delete them.
YmodemFileTransmit::~YmodemFileTransmit()
{
    delete m_file;
    delete m_readTimer;
    delete m_writeTimer;
    delete m_serialPort;
}

void YmodemFileTransmit::setPortName(const QString& name)
{
    m_serialPort->setPortName(name);
}

QString YmodemFileTransmit::portName() const
{
    return m_serialPort->portName();
}

// QSerialPort keeps a device below /dev/ as its bare name, and takes a bare name as one
// below /dev/.
QString YmodemFileTransmit::portLocation() const
{
    const QString name = portName();
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

QString YmodemFileTransmit::portError() const
{
    return m_serialPort->errorString();
}

bool YmodemFileTransmit::isTransmitting() const
{
    return m_running;
}

// The file is opened only at the receiver's first C, in establish(). An unreadable path therefore
// still returns true here and ends later in StatusError.
bool YmodemFileTransmit::startTransmit(const QString& filePath)
{
    if (m_running) {
        qWarning() << "YMODEM: a transfer is running already";
        return false;
    }
    m_file->close();
    m_file->setFileName(filePath);
    // The caller reports a port that does not open, with portLocation() and portError().
    if (!openPort())
        return false;
    qInfo().noquote() << "YMODEM: sending" << filePath << "on" << portLocation();
    m_running = true;
    m_progress = 0;
    // A final status left from the previous transfer would keep readTimeOut() from restarting its
    // timer after the first step.
    m_status = StatusEstablish;
    reset();
    m_readTimer->start(StepIntervalMs);
    return true;
}

void YmodemFileTransmit::stopTransmit()
{
    // An active write timer means the outcome is already settled and only the closing delay is
    // left; cancelling now would overwrite it.
    if (!m_running || m_writeTimer->isActive())
        return;
    m_readTimer->stop();
    qInfo() << "YMODEM: transfer cancelled by the sender";
    cancel();
    endTransfer(StatusAbort);
}

void YmodemFileTransmit::readTimeOut()
{
    m_readTimer->stop();
    transmit();
    // The step may have ended the transfer through callback() or portFailed(), so the status is
    // looked at only afterwards.
    if (m_status == StatusEstablish || m_status == StatusTransmit)
        m_readTimer->start(StepIntervalMs);
}

void YmodemFileTransmit::writeTimeOut()
{
    m_writeTimer->stop();
    closePort();
    // Cleared before the signal, so that a directly connected slot can start the next transfer at
    // once.
    m_running = false;
    emit transmitStatus(m_status);
}

// The device went away (an adapter unplugged, the far end of a pseudo-terminal closed). A
// hung-up port keeps signalling, so it is closed at once; what arrived before, such as the
// last acknowledgement of a receiver that restarts, is still answered first.
void YmodemFileTransmit::portFailed()
{
    // Every write to the failed port reports the failure again, from inside this function.
    if (!m_running || m_handlingPortFailure || !m_serialPort->isOpen())
        return;
    const QScopedValueRollback<bool> handling(m_handlingPortFailure, true);
    qWarning().noquote() << "YMODEM: the serial port" << portLocation() << "failed:" << portError();
    // Past StageNone, a step takes at least one buffered byte, so this loop ends with an empty
    // buffer or a final status.
    while (m_serialPort->bytesAvailable() > 0 &&
           (m_status == StatusEstablish || m_status == StatusTransmit))
        transmit();
    m_serialPort->close();
    // An ending reached while draining stands. Otherwise the engine is reset rather than
    // cancelled, as no line is left to carry the cancel bytes.
    if (m_status == StatusEstablish || m_status == StatusTransmit) {
        m_readTimer->stop();
        reset();
        endTransfer(StatusError);
    }
}

bool YmodemFileTransmit::openPort()
{
    return m_serialPort->open(QIODevice::ReadWrite);
}

void YmodemFileTransmit::closePort()
{
    if (!m_serialPort->isOpen())
        return;
    // Closing discards what is still buffered, so the remaining bytes are pushed out first.
    m_serialPort->flush();
    m_serialPort->close();
}

uint32_t YmodemFileTransmit::read(uint8_t* buffer, uint32_t length)
{
    const qint64 count = m_serialPort->read(reinterpret_cast<char*>(buffer), length);
    // A read error looks like silence to the engine, which then runs into its waiting limit.
    return count > 0 ? uint32_t(count) : 0;
}

uint32_t YmodemFileTransmit::write(const uint8_t* buffer, uint32_t length)
{
    const qint64 count = m_serialPort->write(reinterpret_cast<const char*>(buffer), length);
    return count > 0 ? uint32_t(count) : 0;
}

uint32_t YmodemFileTransmit::readAll()
{
    return uint32_t(m_serialPort->readAll().size());
}

Ymodem::Code YmodemFileTransmit::callback(Status status, uint8_t* buffer, uint32_t* length)
{
    switch (status) {
    case StatusEstablish:
        return establish(buffer, length);
    case StatusTransmit:
        return transmitNext(buffer, length);
    default:
        return endTransfer(status);
    }
}

Ymodem::Code YmodemFileTransmit::establish(uint8_t* buffer, uint32_t* length)
{
    if (!m_file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "YMODEM: cannot open" << m_file->fileName() << ":"
                             << m_file->errorString();
        // The returned CodeCan makes the engine send the cancel bytes; the port stays open for
        // them until the write timer fires.
        return endTransfer(StatusError);
    }
    m_fileSize = m_file->size();
    m_fileCount = 0;
    const QByteArray data = fileNameBlockData();
    // At most SmallBlockSize bytes are copied, and the engine has zeroed that space, so a shorter
    // entry is padded with zeros.
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    *length = SmallBlockSize;
    m_status = StatusEstablish;
    emit transmitStatus(StatusEstablish);
    return CodeAck;
}

// Name and decimal size, each ended by a zero: "a.bin" with 2000 bytes gives 6 + 5 = 11 bytes.
QByteArray YmodemFileTransmit::fileNameBlockData() const
{
    QByteArray data = QFileInfo(m_file->fileName()).fileName().toLocal8Bit();
    data += '\0';
    data += QByteArray::number(m_fileSize);
    data += '\0';
    return data.left(int(SmallBlockSize));
}

Ymodem::Code YmodemFileTransmit::transmitNext(uint8_t* buffer, uint32_t* length)
{
    // An empty file gets here on the first call, which also keeps the percentage below from
    // dividing by zero. The status stays StatusTransmit because the end-of-file exchange still
    // needs timer steps.
    if (m_fileCount == m_fileSize) {
        m_status = StatusTransmit;
        emit transmitStatus(StatusTransmit);
        return CodeEot;
    }
    const qint64 left = m_fileSize - m_fileCount;
    // A 1200-byte file goes out as 1024 bytes, then, as the remaining 176 exceed 128, as a second
    // large block whose tail keeps the engine's filler. Progress runs 85, then 100.
    const uint32_t blockSize = left > qint64(SmallBlockSize) ? LargeBlockSize : SmallBlockSize;
    // The receiver was promised exactly m_fileSize bytes: a file that grew is sent as it was
    // announced, one that cannot deliver them ends the transfer rather than pass for whole.
    const qint64 wanted = qMin<qint64>(blockSize, left);
    const qint64 count = m_file->read(reinterpret_cast<char*>(buffer), wanted);
    if (count != wanted) {
        qWarning().noquote() << "YMODEM: reading" << m_file->fileName() << "failed at byte"
                             << m_fileCount << ":"
                             << (count < 0 ? m_file->errorString()
                                           : QStringLiteral("the file ended early"));
        return endTransfer(StatusError);
    }
    m_fileCount += count;
    *length = blockSize;
    m_progress = int(m_fileCount * 100 / m_fileSize);
    m_status = StatusTransmit;
    emit transmitProgress(m_progress);
    emit transmitStatus(StatusTransmit);
    return CodeAck;
}

// Every ending passes through here, whether the engine reports it or this class finds it. The
// answer matters only to establish() and transmitNext(), whose caller cancels on CodeCan; for
// endings the engine reports, it is ignored.
Ymodem::Code YmodemFileTransmit::endTransfer(Status status)
{
    m_file->close();
    switch (status) {
    case StatusFinish:
    case StatusAbort:
    case StatusTimeout:
        m_status = status;
        break;
    default:
        m_status = StatusError;
        break;
    }
    m_writeTimer->start(ClosingDelayMs);
    return status == StatusFinish ? CodeAck : CodeCan;
}
