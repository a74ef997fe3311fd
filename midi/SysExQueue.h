#pragma once

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

/// Carries received messages from the MIDI driver's thread to the GUI thread without a lock and
/// without allocating on the driver's side: a byte ring of fixed size, allocated once, in which
/// each message is stored behind its length and its arrival time. One thread pushes, one other
/// thread pops; a message that does not fit is dropped and counted.
class SysExQueue
{
public:
    /// Bytes of the ring: room for 32 configuration replies.
    static constexpr std::size_t kCapacity = 32768;
    /// What each message takes in the ring besides its bytes: length and arrival time.
    static constexpr std::size_t kEntryOverhead = sizeof(std::uint32_t) + sizeof(std::int64_t);

    SysExQueue();
    SysExQueue(const SysExQueue&) = delete;
    SysExQueue& operator=(const SysExQueue&) = delete;

    /// Producer side: copies the message and the time it arrived (any clock the two sides
    /// agree on) into the ring; false (and counted as dropped) when the ring has no room for
    /// it. Never blocks, never allocates.
    bool push(const unsigned char* data, std::size_t length, std::int64_t arrivedAt = 0);

    /// Consumer side: the oldest message as a copy of its own, and its arrival time when
    /// `arrivedAt` is given; false when the ring is empty.
    bool pop(QByteArray* message, std::int64_t* arrivedAt = nullptr);
    /// Consumer side: discards every message in the ring.
    void discardAll();
    /// Consumer side: the number of messages dropped since the last call.
    std::uint32_t takeDropped();

private:
    void copyIn(std::size_t position, const unsigned char* data, std::size_t length);
    void copyOut(std::size_t position, unsigned char* data, std::size_t length) const;

    std::unique_ptr<unsigned char[]> m_ring;
    // Bytes ever written and ever read; their difference is what the ring holds. Each is
    // written by one side only and published to the other with release and acquire.
    alignas(64) std::atomic<std::size_t> m_written{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
    std::atomic<std::uint32_t> m_dropped{0};

    static_assert((kCapacity & (kCapacity - 1)) == 0, "positions wrap with a mask");
    static_assert(std::atomic<std::size_t>::is_always_lock_free, "the driver's side never locks");
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the driver's side never locks");
};
