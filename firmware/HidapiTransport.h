#pragma once

#include "firmware/HidTransport.h"

struct hid_device_;

/// HID through hidapi on hidraw. Report lengths come from the report descriptor in sysfs;
/// where it cannot be read, 64 bytes each.
class HidapiTransport : public HidTransport
{
public:
    static constexpr int FallbackReportLength = 64;

    HidapiTransport();
    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport&) = delete;
    HidapiTransport& operator=(const HidapiTransport&) = delete;

    QList<Interface> enumerate(quint16 vendorId, quint16 productId) override;
    bool open(const QString& path) override;
    void close() override;
    ReportLengths reportLengths() override;
    int write(const uchar* data, int length) override;
    int read(uchar* buffer, int length, int timeoutMs) override;

private:
    hid_device_* m_device = nullptr;
    QString m_path;
};
