#pragma once

#include "firmware/HidTransport.h"

#include <QByteArray>

/// How reports travel on the simulator's HID socket: each as a frame of a 16-bit big-endian
/// length and the report's bytes. On every connection the device first sends one frame with
/// its identity and report lengths, six 16-bit little-endian values.
class SimHidProtocol
{
public:
    struct Identity
    {
        HidTransport::Interface interface;
        HidTransport::ReportLengths lengths;
    };

    static constexpr int MaxFrame = 0xFFFF;

    static QByteArray frame(const QByteArray& payload);
    /// Takes the first whole frame off the front of `buffer`; false while none is whole.
    static bool takeFrame(QByteArray* buffer, QByteArray* payload);

    static QByteArray identityPayload(const Identity& identity);
    /// False when the payload is no identity.
    static bool parseIdentity(const QByteArray& payload, Identity* identity);
};
