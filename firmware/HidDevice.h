#pragma once

#include "firmware/HidTransport.h"

#include <memory>

/// One HID interface of a USB device, found by vendor ID, product ID and top-level
/// collection, moving whole reports. Reports through its return values and the message log.
/// Used by one thread at a time.
class HidDevice
{
public:
    /// Stores the identity; nothing is opened. The transport is the backend the settings name
    /// (HidTransport::create), or a fake.
    HidDevice(quint16 vendorId, quint16 productId, quint16 usagePage, quint16 usage,
              std::unique_ptr<HidTransport> transport);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    /// Opens the first interface of the identity with both input and output reports (or,
    /// with anyCollection off, the wanted collection). True when one is open and its report
    /// lengths are known. May be called again after a failure.
    bool open();
    /// Releases the interface; the object may be opened again.
    void close();
    bool isOpen() const { return m_isOpen; }

    /// Reads one input report of at most `length` bytes, waiting at most `timeoutMs` (a
    /// negative value waits for ever). The bytes read, or 0 on time-out or failure.
    int readReport(unsigned char* buffer, int length, int timeoutMs);
    /// Writes one output report of exactly the output report length: `data` (byte 0 the
    /// report ID) at its start, zeros after it. The bytes written, or 0 on failure.
    int writeReport(const unsigned char* data, int length);

    int inputReportLength() const { return int(m_inputReportLength); }
    int outputReportLength() const { return int(m_outputReportLength); }

    /// No sharing; hidraw has no such mode, so it is only shown in the log.
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    /// Asynchronous reads and writes; the readReport time-out takes their place here, so it
    /// is only shown in the log.
    void setOverlapMode(bool overlapMode) { m_overlapMode = overlapMode; }
    void setAnyCollection(bool anyCollection) { m_anyCollection = anyCollection; }

private:
    static constexpr int RejectedInterfacePauseMs = 5;

    bool accepts(const HidTransport::Interface& interface);
    void logIdentity(const char* format) const;

    std::unique_ptr<HidTransport> m_transport;
    bool m_isOpen = false;
    quint32 m_inputReportLength = 0;
    quint32 m_outputReportLength = 0;
    quint16 m_vid;
    quint16 m_pid;
    quint16 m_usagePage;
    quint16 m_usage;
    bool m_overlapMode = false;
    bool m_exclusive = false;
    bool m_anyCollection = true;
};
