#pragma once

#include "firmware/SimHidProtocol.h"

#include <QByteArray>

/// HID on the simulator's local socket (the backend "sim:<socket path>"): the one interface
/// at the socket's path, while the simulator serves update mode there.
class SimHidTransport : public HidTransport
{
public:
    explicit SimHidTransport(const QString& socketPath);
    ~SimHidTransport() override;
    SimHidTransport(const SimHidTransport&) = delete;
    SimHidTransport& operator=(const SimHidTransport&) = delete;

    QList<Interface> enumerate(quint16 vendorId, quint16 productId) override;
    bool open(const QString& path) override;
    void close() override;
    ReportLengths reportLengths() override { return m_identity.lengths; }
    int write(const uchar* data, int length) override;
    int read(uchar* buffer, int length, int timeoutMs) override;

private:
    static constexpr int IdentityTimeoutMs = 1000;

    bool connectTo(const QString& path);
    /// Waits for one whole frame: 1 got it, 0 time-out, -1 connection gone.
    int receiveFrame(QByteArray* payload, int timeoutMs);

    QString m_socketPath;
    int m_fd = -1;
    QByteArray m_received;
    SimHidProtocol::Identity m_identity;
};
