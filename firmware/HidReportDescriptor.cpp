/*
 * Computes report lengths in one pass over a raw descriptor. The current report size, count and ID
 * are carried from item to item, and each input or output item adds size times count to the bits
 * of its report ID. The longest report of each kind then gives the length in bytes.
 */
#include "firmware/HidReportDescriptor.h"

#include <QMap>
#include <QVector>

namespace {

enum ItemType
{
    Main = 0,
    Global = 1
};

enum Tag
{
    InputTag = 8,
    OutputTag = 9,
    ReportSizeTag = 7,
    ReportIdTag = 8,
    ReportCountTag = 9,
    PushTag = 10,
    PopTag = 11
};

struct GlobalState
{
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    quint32 reportId = 0;
};

// Puts the bytes together least significant first, so 00 01 gives 256; an item without data gives
// 0.
quint32 itemValue(const QByteArray& descriptor, int offset, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value |= quint32(uchar(descriptor.at(offset + i))) << (8 * i);
    return value;
}

int bytesOf(const QMap<quint32, quint32>& bitsById)
{
    quint32 longest = 0;
    for (quint32 bits : bitsById)
        longest = qMax(longest, bits);
    // Rounds up to whole bytes and adds the ID byte: 504 bits give 63 + 1 = 64, and 12 bits give 2
    // + 1 = 3. No bits give 0, not 1.
    return longest == 0 ? 0 : int((longest + 7) / 8) + 1;
}

} // namespace

HidTransport::ReportLengths HidReportDescriptor::reportLengths(const QByteArray& descriptor)
{
    GlobalState state;
    QVector<GlobalState> stack;
    QMap<quint32, quint32> inputBits;
    QMap<quint32, quint32> outputBits;
    int offset = 0;
    while (offset < descriptor.size()) {
        const uchar prefix = uchar(descriptor.at(offset));
        if (prefix == 0xFE) { // long item: data size in the next byte
            // Three bytes precede the data of a long item, so a data size of 4 skips 7 bytes.
            offset += 3 + (offset + 1 < descriptor.size() ? uchar(descriptor.at(offset + 1)) : 0);
            continue;
        }
        // The two low bits give the data size, except that 3 stands for four bytes.
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // A truncated last item ends the walk; what was counted before it still stands.
        if (offset + 1 + size > descriptor.size())
            break;
        const quint32 value = itemValue(descriptor, offset + 1, size);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        const quint32 bits = state.reportSize * state.reportCount;
        if (type == Main && tag == InputTag)
            inputBits[state.reportId] += bits;
        else if (type == Main && tag == OutputTag)
            outputBits[state.reportId] += bits;
        else if (type == Global && tag == ReportSizeTag)
            state.reportSize = value;
        else if (type == Global && tag == ReportCountTag)
            state.reportCount = value;
        else if (type == Global && tag == ReportIdTag)
            state.reportId = value;
        else if (type == Global && tag == PushTag)
            stack.append(state);
        else if (type == Global && tag == PopTag && !stack.isEmpty())
            state = stack.takeLast();
        offset += 1 + size;
    }
    return {bytesOf(inputBits), bytesOf(outputBits)};
}
