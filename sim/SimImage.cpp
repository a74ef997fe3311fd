/*
 * Builds the simulator's starting image from the editor's defaults or from a preset file; both
 * ways fill a DataManagement and end in framed().
 */
#include "sim/SimImage.h"

#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"

using Layout = ConfigImageLayout;

QByteArray SimImage::builtIn()
{
    DataManagement defaults;
    defaults.initDefaultData();
    QByteArray image = framed(defaults);
    // Written directly rather than through the setters, which log every pad.
    constexpr int channelByte = 2;
    for (int pad = 0; pad < Layout::PadCount; ++pad) {
        // The numbers repeat in each bank: pad 0 and pad 16 both get 60, pad 17 gets 61.
        image[Layout::padRecord(pad) + Layout::DataByte] = char(60 + pad % Layout::PadsPerBank);
        image[Layout::padRecord(pad) + channelByte] = char(2);
    }
    image[Layout::knobRecord(0) + Layout::DataByte] = char(70);
    return image;
}

QByteArray SimImage::fromPresetFile(const QString& path, QString* error)
{
    QByteArray record;
    // `error` must not be null: on failure its text is read back and wrapped together with the
    // path.
    if (!PresetFile::read(path, &record, error)) {
        *error = QStringLiteral("cannot read the preset %1: %2").arg(path, *error);
        return {};
    }
    DataManagement image;
    image.loadPresetData(record);
    return framed(image);
}

QByteArray SimImage::framed(const DataManagement& image)
{
    QByteArray message = image.imageData();
    Layout::writeFrame(message);
    return message;
}
