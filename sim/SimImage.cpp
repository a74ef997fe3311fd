#include "sim/SimImage.h"

#include "model/DataManagement.h"
#include "sim/SimController.h"

#include <QFile>

namespace {

constexpr int padRegion = 9;
constexpr int padRecord = 7;
constexpr int padCount = 64;
constexpr int knobRegion = 457;
constexpr int presetSize = 1010;
constexpr int presetTagSize = 10;
constexpr int settingsOffset = 7;
constexpr int settingsSize = 1000;

} // namespace

QByteArray SimImage::builtIn()
{
    DataManagement defaults;
    defaults.initDefaultData();
    QByteArray image = defaults.imageData().leftJustified(SimController::imageSize, '\0', true);
    for (int pad = 0; pad < padCount; ++pad) {
        const int record = padRegion + pad * padRecord;
        image[record + 1] = char(60 + pad % 16);
        image[record + 2] = char(2);
    }
    image[knobRegion + 1] = char(70);
    stampHeader(image);
    return image;
}

QByteArray SimImage::fromPresetFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the preset %1: %2").arg(path, file.errorString());
        return {};
    }
    QByteArray record = file.read(presetSize);
    record.append(QByteArray(presetSize - record.size(), '\0'));
    QByteArray image(SimController::imageSize, '\0');
    image.replace(settingsOffset, settingsSize, record.mid(presetTagSize, settingsSize));
    stampHeader(image);
    return image;
}

void SimImage::stampHeader(QByteArray& image)
{
    image.replace(0, settingsOffset, QByteArray::fromHex("f001000000206f"));
    image[SimController::imageSize - 1] = char(0xF7);
}
