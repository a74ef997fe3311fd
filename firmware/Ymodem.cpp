#include "firmware/Ymodem.h"

#include <QDebug>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t HeaderSize = 3;
constexpr uint32_t CancelLength = 5;
constexpr uint8_t FirstBlockFill = 0x00;
// CP/M's end-of-file mark, the traditional filler of a last block.
constexpr uint8_t LaterBlockFill = 0x1A;

// The remainder of every byte value, so the CRC takes one step per byte instead of eight.
constexpr std::array<uint16_t, 256> crcTable()
{
    std::array<uint16_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint16_t crc = uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> CrcTable = crcTable();

bool isCancelCode(Ymodem::Code code)
{
    return code == Ymodem::CodeCan || code == Ymodem::CodeA || code == Ymodem::CodeSmallA;
}

} // namespace

Ymodem::Ymodem(uint32_t tickDivider, uint32_t maxPeriods, uint32_t maxErrors)
    : m_tickDivider(tickDivider), m_maxPeriods(maxPeriods), m_maxErrors(maxErrors)
{
}

uint16_t Ymodem::crc16(const uint8_t* data, uint32_t length)
{
    uint16_t crc = 0;
    for (const uint8_t* byte = data; byte != data + length; ++byte)
        crc = uint16_t(crc << 8) ^ CrcTable[(crc >> 8) ^ *byte];
    return crc;
}

void Ymodem::transmit()
{
    switch (m_stage) {
    case StageNone:
        transmitStageNone();
        break;
    case StageEstablishing:
        transmitStageEstablishing();
        break;
    case StageEstablished:
        transmitStageEstablished();
        break;
    case StageTransmitting:
        transmitStageTransmitting();
        break;
    case StageFinishing:
        transmitStageFinishing();
        break;
    case StageFinished:
        transmitStageFinished();
        break;
    default:
        reset();
        break;
    }
}

Ymodem::Code Ymodem::receivePacket()
{
    if (m_rxState != 0)
        return continueBlock();
    uint8_t byte = 0;
    if (read(&byte, 1) == 0)
        return CodeNone;
    if (byte != CodeSoh && byte != CodeStx)
        return Code(byte);
    m_rxBuffer[0] = byte;
    m_rxLength = 1;
    m_rxState = byte == CodeSoh ? 1 : 2;
    return continueBlock();
}

Ymodem::Code Ymodem::continueBlock()
{
    const uint32_t blockLength = (m_rxState == 1 ? SmallBlockSize : LargeBlockSize) + BlockOverhead;
    m_rxLength += read(m_rxBuffer + m_rxLength, blockLength - m_rxLength);
    if (m_rxLength < blockLength)
        return CodeNone;
    m_rxState = 0;
    m_rxLength = 0;
    return Code(m_rxBuffer[0]);
}

void Ymodem::cancel()
{
    std::memset(m_txBuffer, CodeCan, CancelLength);
    m_txLength = CancelLength;
    write(m_txBuffer, m_txLength);
    transitionTo(StageNone);
}

void Ymodem::transmitStageNone()
{
    transitionTo(StageEstablishing);
}

void Ymodem::transmitStageEstablishing()
{
    const Code code = receivePacket();
    if (abortOnCancelCode(code))
        return;
    if (code != CodeC) {
        // Nothing is sent before the receiver's first C, so there is nothing to resend.
        if (waitingStepGivesUp(false)) {
            cancel();
            endWith(StatusTimeout);
        }
        return;
    }
    std::memset(m_txBuffer + HeaderSize, 0, SmallBlockSize);
    uint32_t length = SmallBlockSize;
    if (callback(StatusEstablish, m_txBuffer + HeaderSize, &length) != CodeAck) {
        cancel();
        return;
    }
    sendBlock(0, length);
    transitionTo(StageEstablished);
}

void Ymodem::transmitStageEstablished()
{
    const Code code = receivePacket();
    if (abortOnCancelCode(code))
        return;
    switch (code) {
    case CodeAck:
        sendDataAsked(FirstBlockFill);
        break;
    case CodeNak:
        rejectionStep();
        break;
    case CodeC: {
        // The receiver asks again before our file-name block reached it: what it sent
        // meanwhile is stale, and the block on its way needs no second copy.
        if (++m_errorCount > m_maxErrors) {
            cancel();
            endWith(StatusError);
            return;
        }
        // Dropped whether or not debug output is compiled in.
        const uint32_t dropped = readAll();
        qDebug() << "readAll:" << dropped;
        break;
    }
    default:
        waitOrEnd(true, StatusError);
        break;
    }
}

void Ymodem::transmitStageTransmitting()
{
    const Code code = receivePacket();
    if (abortOnCancelCode(code))
        return;
    if (code == CodeAck)
        sendDataAsked(LaterBlockFill);
    else if (code == CodeNak)
        rejectionStep();
    else
        waitOrEnd(true, StatusError);
}

void Ymodem::transmitStageFinishing()
{
    const Code code = receivePacket();
    if (abortOnCancelCode(code))
        return;
    if (code == CodeAck) {
        m_endOfFileAcknowledged = true;
        waitOrEnd(true, StatusError);
    } else if (code == CodeNak) {
        // Receivers NAK the first end of file by design; one that never stops would keep the
        // transfer going for ever, so these count as rejections of one block too.
        rejectionStep();
    } else if (code == CodeC) {
        sendClosingBlock();
        transitionTo(StageFinished);
    } else {
        waitOrEnd(true, StatusError);
    }
}

void Ymodem::transmitStageFinished()
{
    const Code code = receivePacket();
    if (abortOnCancelCode(code))
        return;
    if (code == CodeAck) {
        transitionTo(StageNone);
        endWith(StatusFinish);
    } else if (code == CodeNak || code == CodeC) {
        rejectionStep();
    } else if (m_endOfFileAcknowledged) {
        waitForBatchEnd();
    } else {
        waitOrEnd(true, StatusError);
    }
}

// The receiver acknowledged the end of file and asked for the next file with C, so it holds
// the whole file; the closing block only ends the batch. lrzsz's rb, for one, flushes its
// terminal right after acknowledging that block, which on a pseudo-terminal loses the
// acknowledgement. One silent waiting period then finishes the transfer instead of five
// resends and an error.
void Ymodem::waitForBatchEnd()
{
    if (++m_tickCount < uint64_t(m_tickDivider) + 1)
        return;
    qWarning() << "YMODEM: the receiver took the file but did not acknowledge the end of the "
                  "batch";
    transitionTo(StageNone);
    endWith(StatusFinish);
}

bool Ymodem::abortOnCancelCode(Code code)
{
    if (!isCancelCode(code))
        return false;
    transitionTo(StageNone);
    endWith(StatusAbort);
    return true;
}

void Ymodem::transitionTo(int stage, uint8_t blockNumber)
{
    if (stage != StageFinishing && stage != StageFinished)
        m_endOfFileAcknowledged = false;
    m_stage = stage;
    m_blockNumber = blockNumber;
    m_tickCount = 0;
    m_errorCount = 0;
    m_rxState = 0;
    m_rxLength = 0;
}

bool Ymodem::waitingStepGivesUp(bool canResend)
{
    ++m_tickCount;
    const uint64_t period = uint64_t(m_tickDivider) + 1;
    if (m_tickCount / period > m_maxPeriods)
        return true;
    if (canResend && m_tickCount % period == 0)
        resend();
    return false;
}

void Ymodem::waitOrEnd(bool canResend, Status endStatus)
{
    if (waitingStepGivesUp(canResend)) {
        cancel();
        endWith(endStatus);
    }
}

void Ymodem::rejectionStep()
{
    if (++m_errorCount > m_maxErrors) {
        cancel();
        endWith(StatusError);
        return;
    }
    resend();
}

void Ymodem::resend()
{
    write(m_txBuffer, m_txLength);
}

void Ymodem::sendDataAsked(uint8_t fill)
{
    std::memset(m_txBuffer + HeaderSize, fill, LargeBlockSize);
    uint32_t length = LargeBlockSize;
    const Code answer = callback(StatusTransmit, m_txBuffer + HeaderSize, &length);
    if (answer == CodeAck) {
        const uint8_t next = uint8_t(m_blockNumber + 1);
        sendBlock(next, length);
        if (m_stage == StageEstablished)
            qDebug() << "transmitStageEstablished CodeAck";
        transitionTo(StageTransmitting, next);
    } else if (answer == CodeEot) {
        sendEndOfFile();
        transitionTo(StageFinishing);
    } else {
        cancel();
    }
}

void Ymodem::sendBlock(uint8_t blockNumber, uint32_t dataLength)
{
    const uint32_t size = dataLength <= SmallBlockSize ? SmallBlockSize : LargeBlockSize;
    m_txBuffer[0] = size == SmallBlockSize ? CodeSoh : CodeStx;
    m_txBuffer[1] = blockNumber;
    m_txBuffer[2] = uint8_t(0xFF - blockNumber);
    const uint16_t crc = crc16(m_txBuffer + HeaderSize, size);
    m_txBuffer[HeaderSize + size] = uint8_t(crc >> 8);
    m_txBuffer[HeaderSize + size + 1] = uint8_t(crc & 0xFF);
    m_txLength = size + BlockOverhead;
    write(m_txBuffer, m_txLength);
}

void Ymodem::sendEndOfFile()
{
    m_txBuffer[0] = CodeEot;
    m_txLength = 1;
    write(m_txBuffer, m_txLength);
}

void Ymodem::sendClosingBlock()
{
    std::memset(m_txBuffer + HeaderSize, 0, SmallBlockSize);
    sendBlock(0, SmallBlockSize);
}

void Ymodem::endWith(Status status)
{
    // The endings carry no data, and their answer changes nothing.
    uint32_t length = 0;
    callback(status, nullptr, &length);
}
