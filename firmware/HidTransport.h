#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

/// The narrow access HidDevice needs to one HID system: list interfaces, open one, move whole
/// reports. hidapi on the real device, a local socket on the simulator, a fake in tests.
class HidTransport
{
public:
    /// One HID interface the system lists.
    struct Interface
    {
        QString path;
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint16 usagePage = 0;
        quint16 usage = 0;
    };

    /// Report lengths in bytes, the report ID byte included (0 when the interface has none).
    struct ReportLengths
    {
        int input = 0;
        int output = 0;
    };

    /// The transport a backend setting names: "hidapi" or "sim:<socket path>". Anything else
    /// is logged and taken as "hidapi".
    static std::unique_ptr<HidTransport> create(const QString& backend);

    virtual ~HidTransport() = default;

    /// The interfaces of the devices with this identity, each path once.
    virtual QList<Interface> enumerate(quint16 vendorId, quint16 productId) = 0;
    /// Opens one interface, closing any other first.
    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    virtual ReportLengths reportLengths() = 0;
    /// Writes the bytes as one report (byte 0 the report ID). The number written, or -1.
    virtual int write(const uchar* data, int length) = 0;
    /// Reads one input report: its length, 0 when none came within `timeoutMs`, -1 when the
    /// device is gone.
    virtual int read(uchar* buffer, int length, int timeoutMs) = 0;
};
