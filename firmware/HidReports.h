#pragma once

#include <QByteArray>
#include <QList>

/// The reports of the HID update, each 64 bytes, byte 0 the report ID 0x01 and byte 1 the
/// command. None carries a checksum or a length of its own.
class HidReports
{
public:
    static constexpr int ReportSize = 64;
    static constexpr int ChunkSize = 62;
    static constexpr int BlockSize = 2048;
    static constexpr int StatusWordSize = 4;
    static constexpr int SizeRecordSize = 7;

    /// 01 05, then zeros.
    static QByteArray statusRequest();
    /// Bytes 1 to 4 of a status reply, which the erase request echoes.
    static QByteArray statusWord(const QByteArray& reply);
    /// The 2048-byte block count (low 8 bits) and the size as 48 bits, least significant
    /// byte first.
    static QByteArray sizeRecord(qint64 fileSize);
    /// 01 02, the status word, the size record, then zeros.
    static QByteArray eraseRequest(const QByteArray& statusWord, const QByteArray& sizeRecord);
    /// A reply beginning 02 01.
    static bool isEraseAccepted(const QByteArray& reply);
    /// 01 03 and up to 62 bytes of firmware, zero-filled.
    static QByteArray dataReport(const QByteArray& chunk);
    /// Number of data reports a firmware of `fileSize` bytes takes.
    static int dataReportCount(qint64 fileSize);
    /// The progress after full chunk `index` of `fullChunks`: 0 to 99.
    static int progress(int index, int fullChunks);

    enum Command : char
    {
        EraseCommand = 0x02,
        DataCommand = 0x03,
        StatusCommand = 0x05
    };
    static constexpr char ReportId = 0x01;
};
