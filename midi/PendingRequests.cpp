#include "midi/PendingRequests.h"

#include <chrono>

qint64 PendingRequests::now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void PendingRequests::add(qint64 writtenAtNs)
{
    dropExpired(writtenAtNs);
    m_writtenAt.push_back(writtenAtNs);
}

bool PendingRequests::takeAnswer(qint64 arrivedAtNs)
{
    dropExpired(arrivedAtNs);
    // The oldest request is the one answered first; an answer that came before it was
    // written came before every later one too.
    if (m_writtenAt.empty() || m_writtenAt.front() > arrivedAtNs)
        return false;
    m_writtenAt.pop_front();
    return true;
}

qint64 PendingRequests::oldestWaiting(qint64 atNs)
{
    dropExpired(atNs);
    return m_writtenAt.empty() ? -1 : m_writtenAt.front();
}

void PendingRequests::dropExpired(qint64 atNs)
{
    while (!m_writtenAt.empty() && atNs - m_writtenAt.front() > m_expiryNs)
        m_writtenAt.pop_front();
}
