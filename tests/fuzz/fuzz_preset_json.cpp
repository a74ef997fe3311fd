// The JSON preset import: any document either is refused with reasons and the image left as
// it was, or gives an image that goes to the controller as a sound write and exports to a
// document that imports to the same bytes.

#include "FuzzSupport.h"
#include "midi/SysExMessages.h"
#include "model/PresetJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    // Bytes no import produces, so a partial write into the image would show.
    const QByteArray before(SysExMessages::kImageSize, char(0xA5));
    QByteArray image = before;
    QStringList errors;
    if (!PresetJson::fromJson(document, &image, &errors)) {
        Fuzz::check(image == before, "a refused document leaves the image untouched");
        Fuzz::check(!errors.isEmpty(), "a refused document is refused with a reason");
        return 0;
    }
    Fuzz::check(image.size() == SysExMessages::kImageSize, "an import gives a whole image");
    Fuzz::check(SysExMessages::firstStatusByteInBody(SysExMessages::configurationWrite(image)) < 0,
                "an imported preset goes out as a write without a status byte inside");
    QString exportError;
    const QByteArray exported = PresetJson::toJson(image, &exportError);
    Fuzz::check(!exported.isEmpty(), "an imported preset exports");
    QByteArray again(SysExMessages::kImageSize, char(0x5A));
    QStringList againErrors;
    Fuzz::check(PresetJson::fromJson(exported, &again, &againErrors), "an exported preset imports");
    Fuzz::check(again == image, "export and import give the same bytes");
    return 0;
}
