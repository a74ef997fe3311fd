/*
 * Finds one HID interface by trying the transport's candidates in turn, then moves whole reports
 * through it. Accepting an interface also records its report lengths, and writeReport() sizes its
 * buffer from them, so a successful open() has to come before any traffic. Transport errors and
 * time-outs both come out as 0, which leaves callers a single value to test.
 */
#include "firmware/HidDevice.h"

#include <QDebug>
#include <QThread>
#include <QVector>
#include <cstring>

HidDevice::HidDevice(quint16 vendorId, quint16 productId, quint16 usagePage, quint16 usage,
                     std::unique_ptr<HidTransport> transport)
    : m_transport(std::move(transport)), m_vid(vendorId), m_pid(productId), m_usagePage(usagePage),
      m_usage(usage)
{
}

HidDevice::~HidDevice()
{
    close();
}

void HidDevice::logIdentity(const char* format) const
{
    const QString line = QString::asprintf(format, m_vid, m_pid, m_usagePage, m_usage);
    if (m_vid == 0 || m_pid == 0)
        qCritical().noquote() << line;
    else
        qDebug().noquote() << line;
}

bool HidDevice::open()
{
    // A retry starts from a closed state and cannot keep an interface from the attempt before.
    close();
    if (m_vid == 0 || m_pid == 0) {
        qCritical().noquote() << "Parameter not filled. ";
        qCritical().noquote() << QString::asprintf("Exclusive[%d],OverlapMode[%d]. ",
                                                   int(m_exclusive), int(m_overlapMode));
        logIdentity("VID[0x%04x],PID[0x%04x],USPG[0x%04x],USG[0x%04x]. ");
        return false;
    }
    logIdentity("----------------VID[0x%04x],PID[0x%04x],USPG[0x%04x],USG[0x%04x] = ");
    for (const HidTransport::Interface& interface : m_transport->enumerate(m_vid, m_pid)) {
        if (!m_transport->open(interface.path))
            continue;
        // accepts() asks the transport for the report lengths, so a candidate is opened first and
        // closed again when it does not fit.
        if (accepts(interface)) {
            m_isOpen = true;
            return true;
        }
        m_transport->close();
        QThread::msleep(RejectedInterfacePauseMs);
    }
    qCritical().noquote() << "No More Item Left!!!";
    return false;
}

bool HidDevice::accepts(const HidTransport::Interface& interface)
{
    if (interface.vendorId != m_vid || interface.productId != m_pid)
        return false;
    const HidTransport::ReportLengths lengths = m_transport->reportLengths();
    const bool hasBoth = lengths.input > 0 && lengths.output > 0;
    const bool wanted = m_anyCollection
                            ? hasBoth
                            : interface.usage == m_usage && interface.usagePage == m_usagePage;
    if (wanted) {
        m_outputReportLength = quint32(lengths.output);
        m_inputReportLength = quint32(lengths.input);
    }
    return wanted;
}

void HidDevice::close()
{
    m_transport->close();
    m_isOpen = false;
}

int HidDevice::readReport(unsigned char* buffer, int length, int timeoutMs)
{
    if (!m_isOpen || length <= 0)
        return 0;
    return qMax(0, m_transport->read(buffer, length, timeoutMs));
}

int HidDevice::writeReport(const unsigned char* data, int length)
{
    if (!m_isOpen || m_outputReportLength == 0)
        return 0;
    QVector<unsigned char> report(int(m_outputReportLength), 0);
    // Copies no more than one report holds: with a 64-byte report, 10 bytes of data are followed
    // by 54 zeros, 70 bytes are cut to 64, and a negative length copies nothing.
    std::memcpy(report.data(), data, size_t(qBound(0, length, report.size())));
    return qMax(0, m_transport->write(report.constData(), report.size()));
}
