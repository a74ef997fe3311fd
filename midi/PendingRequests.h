#pragma once

#include <QtGlobal>
#include <deque>

/// The requests of one kind that this program wrote and whose answers have not come yet. The
/// controller answers every program that listens, and nothing in an answer tells whose request
/// it belongs to: an answer counts as this program's only while one of its requests is
/// pending and only when it arrived after that request was written. Times are the steady
/// clock's, in nanoseconds since its epoch.
class PendingRequests
{
public:
    /// How long a request waits for its answer, so that a lost answer does not leave the
    /// request open for one that comes much later.
    static constexpr qint64 kExpiryNs = 2000LL * 1000 * 1000;

    /// The steady clock now, as the MIDI input stamps arrivals.
    static qint64 now();

    /// Records a request written at `writtenAtNs` (taken just before the write, since the
    /// answer may come back before the write returns).
    void add(qint64 writtenAtNs);
    /// True, and the oldest pending request consumed, when a request written no later than
    /// `arrivedAtNs` waits for its answer; requests that waited too long are dropped first.
    bool takeAnswer(qint64 arrivedAtNs);
    /// When the oldest request still waiting for an answer at `atNs` was written; -1 when none
    /// waits. Requests that waited too long are dropped first.
    qint64 oldestWaiting(qint64 atNs);
    /// How long a request waits from now on, instead of kExpiryNs (an emulated or very slow
    /// machine answers later than the controller's 2 s).
    void setExpiryNs(qint64 expiryNs) { m_expiryNs = expiryNs; }
    qint64 expiryNs() const { return m_expiryNs; }
    /// Forgets every pending request.
    void clear() { m_writtenAt.clear(); }
    int count() const { return int(m_writtenAt.size()); }

private:
    void dropExpired(qint64 atNs);

    std::deque<qint64> m_writtenAt;
    qint64 m_expiryNs = kExpiryNs;
};
