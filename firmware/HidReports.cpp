/*
 * Builds and reads the fixed-size reports of the update. Each request starts as a zeroed report
 * with ID and command filled in, and the payload is laid over it from byte 2.
 */
#include "firmware/HidReports.h"

namespace {

QByteArray report(char command)
{
    QByteArray bytes(HidReports::ReportSize, '\0');
    bytes[0] = HidReports::ReportId;
    bytes[1] = command;
    return bytes;
}

} // namespace

QByteArray HidReports::statusRequest()
{
    return report(StatusCommand);
}

QByteArray HidReports::statusWord(const QByteArray& reply)
{
    return reply.mid(1, StatusWordSize).leftJustified(StatusWordSize, '\0');
}

QByteArray HidReports::sizeRecord(qint64 fileSize)
{
    QByteArray record(SizeRecordSize, '\0');
    // A started block counts as a whole one: 5000 bytes make 3 blocks, and the record reads 03 88
    // 13 00 00 00 00.
    const qint64 blocks = fileSize / BlockSize + (fileSize % BlockSize ? 1 : 0);
    record[0] = char(blocks & 0xFF);
    for (int i = 0; i < 6; ++i)
        record[1 + i] = char((fileSize >> (8 * i)) & 0xFF);
    return record;
}

QByteArray HidReports::eraseRequest(const QByteArray& statusWord, const QByteArray& sizeRecord)
{
    QByteArray bytes = report(EraseCommand);
    bytes.replace(2, StatusWordSize, statusWord.left(StatusWordSize));
    bytes.replace(2 + StatusWordSize, SizeRecordSize, sizeRecord.left(SizeRecordSize));
    // replace() shrinks the report when a part is shorter than its slot, so the full length is
    // restored here.
    return bytes.leftJustified(ReportSize, '\0', true);
}

bool HidReports::isEraseAccepted(const QByteArray& reply)
{
    return reply.size() >= 2 && reply.at(0) == 0x02 && reply.at(1) == 0x01;
}

QByteArray HidReports::dataReport(const QByteArray& chunk)
{
    QByteArray bytes = report(DataCommand);
    bytes.replace(2, qMin(int(chunk.size()), ChunkSize), chunk.left(ChunkSize));
    return bytes.leftJustified(ReportSize, '\0', true);
}

int HidReports::dataReportCount(qint64 fileSize)
{
    return int(fileSize / ChunkSize + (fileSize % ChunkSize ? 1 : 0));
}

int HidReports::progress(int index, int fullChunks)
{
    // With 200 full chunks, index 199 gives 99. The 64-bit product cannot overflow, and a file
    // without a full chunk gives 0.
    return fullChunks > 0 ? int(qint64(index) * 100 / fullChunks) : 0;
}
