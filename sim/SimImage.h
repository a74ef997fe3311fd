#pragma once

#include <QByteArray>
#include <QString>

class DataManagement;

/// The configuration images the simulator can start from.
class SimImage
{
public:
    /// The editor's defaults with a pattern that no default has, so a test can tell the
    /// simulator's image from the editor's: pad numbers 60 + (pad % 16), every pad on
    /// channel 2, knob 0 on CC 70. Laid out as a configuration write (F0 01 ... F7).
    static QByteArray builtIn();

    /// The settings of a preset file (.stm, 1010 bytes: a 10-byte tag, then image bytes 7 to
    /// 1006) in a configuration write. A shorter file leaves the missing settings zero, as the
    /// editor does. Empty, with `error` set, when the file cannot be read.
    static QByteArray fromPresetFile(const QString& path, QString* error);

private:
    /// The image laid out as a configuration write: header F0 01 00 00 00 20 6F, end F7.
    static QByteArray framed(const DataManagement& image);
};
