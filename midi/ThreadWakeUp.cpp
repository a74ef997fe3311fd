#include "midi/ThreadWakeUp.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

ThreadWakeUp::ThreadWakeUp(std::function<void()> onWake) : m_onWake(std::move(onWake))
{
    m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { acknowledge(); });
}

ThreadWakeUp::~ThreadWakeUp()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void ThreadWakeUp::wake()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // Fails only when the counter would overflow, and then a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void ThreadWakeUp::acknowledge()
{
    // Reset the counter before the owner looks: a wake() from now on wakes it again.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
    m_onWake();
}
