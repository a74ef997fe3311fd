// The YMODEM sender against a receiver that answers anything: the input is what the
// receiver sends, in pieces that arrive between the sender's steps. Everything the sender
// writes is a whole block with its number's complement and CRC, an end of file or a cancel;
// a data block carries the file's bytes that belong to it; a receiver that has fallen silent
// ends the transfer within the waiting periods, and no transfer ends twice.

#include "FuzzSupport.h"
#include "firmware/Ymodem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t tickDivider = 2;
constexpr uint32_t maxPeriods = 3;
constexpr uint32_t maxErrors = 3;
constexpr uint32_t cancelLength = 5;
constexpr int largestFile = 4999;

class ScriptedSender : public Ymodem
{
public:
    explicit ScriptedSender(QByteArray file)
        : Ymodem(tickDivider, maxPeriods, maxErrors), m_file(std::move(file))
    {
    }

    void arrive(const QByteArray& bytes) { m_arrived += bytes; }
    int unread() const { return m_arrived.size(); }
    int endings() const { return m_endings; }

protected:
    Code callback(Status status, uint8_t* buffer, uint32_t* length) override
    {
        if (status == StatusEstablish) {
            const QByteArray name =
                "firmware.bin" + QByteArray(1, '\0') + QByteArray::number(m_file.size());
            std::memcpy(buffer, name.constData(), size_t(name.size()));
            *length = uint32_t(name.size());
            m_sent = 0;
            m_lastChunkStart = 0;
            m_lastChunkLength = 0;
            return CodeAck;
        }
        if (status == StatusTransmit) {
            if (m_sent >= m_file.size())
                return CodeEot;
            m_lastChunkStart = m_sent;
            m_lastChunkLength = std::min(int(*length), m_file.size() - m_sent);
            m_sent += m_lastChunkLength;
            std::memcpy(buffer, m_file.constData() + m_lastChunkStart, size_t(m_lastChunkLength));
            *length = uint32_t(m_lastChunkLength);
            return CodeAck;
        }
        ++m_endings;
        return CodeAck;
    }

    uint32_t read(uint8_t* buffer, uint32_t length) override
    {
        const uint32_t count = std::min<uint32_t>(length, uint32_t(m_arrived.size()));
        std::memcpy(buffer, m_arrived.constData(), count);
        m_arrived.remove(0, int(count));
        return count;
    }

    uint32_t write(const uint8_t* buffer, uint32_t length) override
    {
        checkWritten(buffer, length);
        return length;
    }

    uint32_t readAll() override
    {
        const auto count = uint32_t(m_arrived.size());
        m_arrived.clear();
        return count;
    }

private:
    // On the sender's own buffer: a copy of every block written would cost more than the
    // sender's work.
    void checkWritten(const uint8_t* bytes, uint32_t length)
    {
        Fuzz::check(length > 0, "the sender writes no empty piece");
        const uint8_t first = bytes[0];
        if (first == CodeEot) {
            Fuzz::check(length == 1, "an end of file is one byte");
            return;
        }
        if (first == CodeCan) {
            Fuzz::check(length == cancelLength &&
                            std::all_of(bytes, bytes + length,
                                        [](uint8_t byte) { return byte == CodeCan; }),
                        "a cancel is five CAN bytes");
            return;
        }
        Fuzz::check(first == CodeSoh || first == CodeStx, "the sender writes blocks, EOT or CAN");
        const uint32_t dataSize = first == CodeSoh ? SmallBlockSize : LargeBlockSize;
        Fuzz::check(length == dataSize + BlockOverhead, "a block has its whole size");
        const uint8_t number = bytes[1];
        Fuzz::check(bytes[2] == uint8_t(0xFF - number), "a block number's complement");
        const uint8_t* payload = bytes + 3;
        const uint16_t crc = crc16(payload, dataSize);
        Fuzz::check(payload[dataSize] == (crc >> 8) && payload[dataSize + 1] == (crc & 0xFF),
                    "a block's CRC");
        if (number != 0)
            Fuzz::check(std::memcmp(payload, m_file.constData() + m_lastChunkStart,
                                    size_t(m_lastChunkLength)) == 0,
                        "a data block carries the file's bytes it was filled with");
    }

    QByteArray m_file;
    QByteArray m_arrived;
    int m_lastChunkStart = 0;
    int m_lastChunkLength = 0;
    int m_sent = 0;
    int m_endings = 0;
};

// The first `size` bytes of one pattern made once: every file is a prefix of it.
QByteArray fileOfSize(int size)
{
    static const QByteArray whole = [] {
        QByteArray file(largestFile, '\0');
        char* bytes = file.data();
        for (int i = 0; i < largestFile; ++i)
            bytes[i] = char(i * 7 + i / 251);
        return file;
    }();
    return QByteArray::fromRawData(whole.constData(), size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    Fuzz::Input input(data, size);
    ScriptedSender sender(fileOfSize((input.byte() << 8 | input.byte()) % (largestFile + 1)));
    // Every step of the transfer reads what arrived since the last; a transfer that has ended
    // is not started again.
    while (!input.atEnd() && sender.endings() == 0) {
        sender.arrive(input.bytes(input.byte() % 8));
        sender.transmit();
    }
    // What arrived is read first, a code or a piece of a block per step.
    for (int step = sender.unread(); step >= 0 && sender.endings() == 0; --step)
        sender.transmit();
    // Then the receiver says nothing more: each stage waits at most its periods, and a
    // partly received block is waited for as long.
    const int silentSteps = int((maxPeriods + 1) * (tickDivider + 1)) + 2;
    for (int step = 0; step < 6 * silentSteps && sender.endings() == 0; ++step)
        sender.transmit();
    Fuzz::check(sender.endings() == 1 || sender.stage() == Ymodem::StageNone,
                "a silent receiver ends the transfer");
    Fuzz::check(sender.endings() <= 1, "a transfer ends once");
    return 0;
}
