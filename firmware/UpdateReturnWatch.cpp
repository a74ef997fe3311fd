/*
 * Logs the firmware version once per armed update. Arming and the controller's arrival may come in
 * either order; whichever comes second sends the question, and the first fitting reply clears both
 * flags.
 */
#include "firmware/UpdateReturnWatch.h"

#include <QDebug>

namespace {

constexpr char VersionReply = 0x04;
constexpr int VersionOffset = 5;

} // namespace

UpdateReturnWatch::UpdateReturnWatch(std::function<void()> requestVersion, QObject* parent)
    : QObject(parent), m_requestVersion(std::move(requestVersion))
{
}

void UpdateReturnWatch::arm()
{
    m_armed = true;
    m_versionAsked = false;
    // The update's success comes from its worker thread and can reach this side after the
    // controller's ports are back: that arrival was its return.
    if (m_connected)
        askVersion();
}

void UpdateReturnWatch::onConnectionChanged(bool connected)
{
    m_connected = connected;
    // m_armed holds until a reply arrives, so a connection lost before the answer leads to a new
    // question on the next arrival.
    if (m_armed && connected)
        askVersion();
}

void UpdateReturnWatch::askVersion()
{
    m_versionAsked = true;
    m_requestVersion();
}

void UpdateReturnWatch::onMessage(const QByteArray& message)
{
    // Three version bytes from offset 5 need at least 8 bytes, which also covers the access to
    // byte 1.
    if (!m_versionAsked || message.size() < VersionOffset + 3 || message.at(1) != VersionReply)
        return;
    m_armed = false;
    m_versionAsked = false;
    qInfo().noquote() << QStringLiteral("firmware update: the controller is back in normal mode "
                                        "with firmware %1.%2.%3")
                             .arg(int(message.at(VersionOffset)))
                             .arg(int(message.at(VersionOffset + 1)))
                             .arg(int(message.at(VersionOffset + 2)));
}
