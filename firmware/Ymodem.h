#pragma once

#include <cstdint>

/// The sender's side of YMODEM (batch transfer with a file-name block, 128- and 1024-byte
/// blocks, CRC-16, paced by the receiver's C), driven one step at a time. It knows nothing of
/// files or ports: a subclass supplies the data through callback() and the line through
/// read(), write() and readAll().
class Ymodem
{
public:
    enum Code : uint8_t
    {
        CodeNone = 0x00,
        CodeSoh = 0x01,
        CodeStx = 0x02,
        CodeEot = 0x04,
        CodeAck = 0x06,
        CodeNak = 0x15,
        CodeCan = 0x18,
        CodeC = 0x43,
        CodeA = 0x41,
        CodeSmallA = 0x61
    };

    enum Stage
    {
        StageNone = 0,
        StageEstablishing = 1,
        StageEstablished = 2,
        StageTransmitting = 3,
        StageFinishing = 4,
        StageFinished = 5
    };

    enum Status
    {
        StatusEstablish = 0,
        StatusTransmit = 1,
        StatusFinish = 2,
        StatusAbort = 3,
        StatusTimeout = 4,
        StatusError = 5
    };

    static constexpr uint32_t SmallBlockSize = 128;
    static constexpr uint32_t LargeBlockSize = 1024;
    static constexpr uint32_t BlockOverhead = 5;
    static constexpr uint32_t BufferSize = LargeBlockSize + BlockOverhead;

    /// `tickDivider` + 1 silent steps make one waiting period; after `maxPeriods` periods
    /// the sender gives up, after `maxErrors` rejections of one block it cancels.
    Ymodem(uint32_t tickDivider, uint32_t maxPeriods, uint32_t maxErrors);

    void setTickDivider(uint32_t tickDivider) { m_tickDivider = tickDivider; }
    void setMaxPeriods(uint32_t maxPeriods) { m_maxPeriods = maxPeriods; }
    void setMaxErrors(uint32_t maxErrors) { m_maxErrors = maxErrors; }

    /// One step of the sender: reads at most one code from the receiver and answers it.
    void transmit();
    /// One receive step: a single code, CodeSoh or CodeStx once a whole block has arrived,
    /// or CodeNone while nothing (or only part of a block) is there.
    Code receivePacket();

    int stage() const { return m_stage; }

    /// CRC-16/XMODEM: polynomial 0x1021, initial value 0, most significant bit first.
    static uint16_t crc16(const uint8_t* data, uint32_t length);

protected:
    // Not virtual: the engine is never deleted through this base.
    ~Ymodem() = default;

    /// Asks for the file-name block's data (StatusEstablish) or the next data block's
    /// (StatusTransmit) in `buffer`, with its length; reports the endings. CodeAck goes on,
    /// CodeEot ends the data, anything else cancels.
    virtual Code callback(Status status, uint8_t* buffer, uint32_t* length) = 0;
    /// Takes up to `length` bytes that have arrived, without waiting; gives how many.
    virtual uint32_t read(uint8_t* buffer, uint32_t length) = 0;
    virtual uint32_t write(const uint8_t* buffer, uint32_t length) = 0;
    /// Drops everything that has arrived; gives how many bytes.
    virtual uint32_t readAll() = 0;

    /// Back to StageNone with every counter cleared, ready for a new transfer.
    void reset() { transitionTo(StageNone); }
    /// Sends the five cancel bytes and goes to StageNone.
    void cancel();

private:
    void transmitStageNone();
    void transmitStageEstablishing();
    void transmitStageEstablished();
    void transmitStageTransmitting();
    void transmitStageFinishing();
    void transmitStageFinished();

    bool abortOnCancelCode(Code code);
    void transitionTo(int stage, uint8_t blockNumber = 0);
    bool waitingStepGivesUp(bool canResend);
    void waitOrEnd(bool canResend, Status endStatus);
    void rejectionStep();
    void waitForBatchEnd();
    void resend();
    void sendDataAsked(uint8_t fill);
    void sendBlock(uint8_t blockNumber, uint32_t dataLength);
    void sendEndOfFile();
    void sendClosingBlock();
    void endWith(Status status);
    Code continueBlock();

    uint32_t m_tickDivider;
    uint32_t m_maxPeriods;
    uint32_t m_maxErrors;
    uint32_t m_tickCount = 0;
    uint32_t m_errorCount = 0;
    uint8_t m_blockNumber = 0;
    int m_rxState = 0;
    int m_stage = StageNone;
    uint8_t m_rxBuffer[BufferSize] = {};
    uint8_t m_txBuffer[BufferSize] = {};
    uint32_t m_rxLength = 0;
    uint32_t m_txLength = 0;
    bool m_endOfFileAcknowledged = false;
};
