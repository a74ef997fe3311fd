#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

/// After a successful firmware update: once the controller is back in normal mode, asks for
/// its firmware version and logs it, so the log shows which firmware the update left behind.
class UpdateReturnWatch : public QObject
{
    Q_OBJECT
public:
    explicit UpdateReturnWatch(std::function<void()> requestVersion, QObject* parent = nullptr);

    /// The update succeeded; the controller's next arrival is its return, or its present
    /// connection when it is back already.
    void arm();
    void onConnectionChanged(bool connected);
    /// Every system-exclusive message from the controller.
    void onMessage(const QByteArray& message);

private:
    void askVersion();

    std::function<void()> m_requestVersion;
    bool m_connected = false;
    bool m_armed = false;
    bool m_versionAsked = false;
};
