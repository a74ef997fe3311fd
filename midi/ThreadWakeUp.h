#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

/// Wakes the thread that created it (the GUI thread) from any other thread, without blocking,
/// locking in user space or allocating on the waking side: wake() adds one to an eventfd
/// counter, which a QSocketNotifier watches in the owner's event loop. The kernel side of an
/// eventfd write takes only a spinlock and allocates nothing, so a real-time thread such as
/// JACK's process callback may call it; a pipe's write would take the pipe's mutex, which the
/// reading thread can hold. Polling a flag with a timer would cost either latency or idle
/// wake-ups.
class ThreadWakeUp
{
public:
    /// `onWake` runs on the owner's thread after one or more wake() calls.
    explicit ThreadWakeUp(std::function<void()> onWake);
    ~ThreadWakeUp();
    ThreadWakeUp(const ThreadWakeUp&) = delete;
    ThreadWakeUp& operator=(const ThreadWakeUp&) = delete;

    /// False when the eventfd could not be made; wake() then does nothing.
    bool isValid() const { return m_fd >= 0; }
    /// Why the eventfd could not be made.
    QString errorText() const { return m_error; }

    /// Safe on any thread, also inside a real-time callback.
    void wake();

private:
    void acknowledge();

    int m_fd = -1;
    QString m_error;
    std::function<void()> m_onWake;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
