/*
 * Wraps payloads in frames with a two-byte length, and converts an interface's ids and report
 * lengths to and from a fixed payload. The frame length is big-endian, the identity values
 * little-endian.
 */
#include "firmware/SimHidProtocol.h"

#include <QtEndian>

namespace {

constexpr int IdentityValues = 6;

} // namespace

QByteArray SimHidProtocol::frame(const QByteArray& payload)
{
    QByteArray bytes(2, '\0');
    // A payload above MaxFrame is cut, and the length written is that of the cut payload.
    qToBigEndian(quint16(qMin(payload.size(), int(MaxFrame))), bytes.data());
    return bytes + payload.left(MaxFrame);
}

bool SimHidProtocol::takeFrame(QByteArray* buffer, QByteArray* payload)
{
    if (buffer->size() < 2)
        return false;
    // Bytes 00 02 41 42 00 give length 2 and need 4 bytes: 41 42 is taken and the last 00 waits.
    // An incomplete frame stays untouched in the buffer.
    const int length = qFromBigEndian<quint16>(buffer->constData());
    if (buffer->size() < 2 + length)
        return false;
    *payload = buffer->mid(2, length);
    buffer->remove(0, 2 + length);
    return true;
}

QByteArray SimHidProtocol::identityPayload(const Identity& identity)
{
    // parseIdentity reads the values back in this order.
    const quint16 values[IdentityValues] = {
        identity.interface.vendorId,     identity.interface.productId,
        identity.interface.usagePage,    identity.interface.usage,
        quint16(identity.lengths.input), quint16(identity.lengths.output)};
    QByteArray payload(2 * IdentityValues, '\0');
    for (int i = 0; i < IdentityValues; ++i)
        qToLittleEndian(values[i], payload.data() + 2 * i);
    return payload;
}

bool SimHidProtocol::parseIdentity(const QByteArray& payload, Identity* identity)
{
    if (payload.size() != 2 * IdentityValues)
        return false;
    auto value = [&payload](int i) {
        return qFromLittleEndian<quint16>(payload.constData() + 2 * i);
    };
    identity->interface.vendorId = value(0);
    identity->interface.productId = value(1);
    identity->interface.usagePage = value(2);
    identity->interface.usage = value(3);
    identity->lengths = {value(4), value(5)};
    return true;
}
