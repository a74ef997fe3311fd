#pragma once

#include "firmware/HidTransport.h"

#include <QByteArray>

/// Report lengths from a raw HID report descriptor, counted as the Windows HID class counts
/// them: the longest report of each kind plus the report ID byte.
class HidReportDescriptor
{
public:
    /// Lengths of the descriptor's input and output reports; 0 for a kind it has none of.
    static HidTransport::ReportLengths reportLengths(const QByteArray& descriptor);
};
