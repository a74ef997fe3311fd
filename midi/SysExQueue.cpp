/*
 * Moves messages through a byte ring between one pushing and one popping thread, each message
 * lying there as a 12-byte header followed by its bytes. push() checks the room, copies header and
 * bytes in and only then advances m_written; pop() copies both out and only then advances m_read.
 * The two counters are not reduced to the ring's size: copyIn() and copyOut() turn them into
 * offsets and split a copy that crosses the ring's end.
 */
#include "midi/SysExQueue.h"

#include <algorithm>
#include <cstring>

SysExQueue::SysExQueue() : m_ring(new unsigned char[kCapacity]) {}

// Position 32760 with 12 bytes puts 8 at offset 32760 and the other 4 at offset 0. When the run
// does not cross the end, the second copy has length 0.
void SysExQueue::copyIn(std::size_t position, const unsigned char* data, std::size_t length)
{
    const std::size_t start = position & (kCapacity - 1);
    const std::size_t first = std::min(length, kCapacity - start);
    std::memcpy(m_ring.get() + start, data, first);
    std::memcpy(m_ring.get(), data + first, length - first);
}

void SysExQueue::copyOut(std::size_t position, unsigned char* data, std::size_t length) const
{
    const std::size_t start = position & (kCapacity - 1);
    const std::size_t first = std::min(length, kCapacity - start);
    std::memcpy(data, m_ring.get() + start, first);
    std::memcpy(data + first, m_ring.get(), length - first);
}

namespace {

// The fixed part in front of each message's bytes.
struct EntryHeader
{
    std::uint32_t length;
    std::int64_t arrivedAt;
};

void writeHeader(unsigned char* at, const EntryHeader& header)
{
    // Field by field, since the struct as a whole may carry padding that kEntryOverhead does not
    // count.
    std::memcpy(at, &header.length, sizeof header.length);
    std::memcpy(at + sizeof header.length, &header.arrivedAt, sizeof header.arrivedAt);
}

EntryHeader readHeader(const unsigned char* at)
{
    EntryHeader header{};
    std::memcpy(&header.length, at, sizeof header.length);
    std::memcpy(&header.arrivedAt, at + sizeof header.length, sizeof header.arrivedAt);
    return header;
}

} // namespace

bool SysExQueue::push(const unsigned char* data, std::size_t length, std::int64_t arrivedAt)
{
    const std::size_t written = m_written.load(std::memory_order_relaxed);
    const std::size_t free = kCapacity - (written - m_read.load(std::memory_order_acquire));
    // Two comparisons instead of one sum, so that a huge length cannot overflow and seem to fit.
    if (length > free || kEntryOverhead > free - length) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    unsigned char header[kEntryOverhead];
    writeHeader(header, {static_cast<std::uint32_t>(length), arrivedAt});
    copyIn(written, header, kEntryOverhead);
    copyIn(written + kEntryOverhead, data, length);
    // The release makes the bytes copied above visible to the consumer that loads this new value.
    m_written.store(written + kEntryOverhead + length, std::memory_order_release);
    return true;
}

bool SysExQueue::pop(QByteArray* message, std::int64_t* arrivedAt)
{
    const std::size_t read = m_read.load(std::memory_order_relaxed);
    if (read == m_written.load(std::memory_order_acquire))
        return false;
    unsigned char headerBytes[kEntryOverhead];
    copyOut(read, headerBytes, kEntryOverhead);
    const EntryHeader header = readHeader(headerBytes);
    message->resize(int(header.length));
    copyOut(read + kEntryOverhead, reinterpret_cast<unsigned char*>(message->data()),
            header.length);
    if (arrivedAt)
        *arrivedAt = header.arrivedAt;
    // Only now may the producer write over these bytes.
    m_read.store(read + kEntryOverhead + header.length, std::memory_order_release);
    return true;
}

void SysExQueue::discardAll()
{
    m_read.store(m_written.load(std::memory_order_acquire), std::memory_order_release);
}

std::uint32_t SysExQueue::takeDropped()
{
    return m_dropped.exchange(0, std::memory_order_relaxed);
}
