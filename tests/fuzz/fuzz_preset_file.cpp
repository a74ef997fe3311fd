// The preset reader: the bytes of a ".stm" file as PresetSession takes them (the first 1010
// read, the rest zero), the check that decides whether they may replace the configuration,
// and the load. What the check lets through must go to the controller as a write it takes
// and must be saved back with the same settings.

#include "FuzzSupport.h"
#include "midi/SysExMessages.h"
#include "model/DataManagement.h"
#include "model/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    static DataManagement* const model = new DataManagement;

    const int fileBytes = int(std::min<size_t>(size, PresetFile::RecordSize));
    const QByteArray record = QByteArray(reinterpret_cast<const char*>(data), fileBytes)
                                  .leftJustified(PresetFile::RecordSize, '\0');
    const QString damage = PresetFile::damage(record, fileBytes);

    bool statusByteInSettings = false;
    for (int i = PresetFile::SettingsOffset; i < record.size(); ++i)
        statusByteInSettings = statusByteInSettings || (quint8(record.at(i)) & 0x80);
    const bool sound = fileBytes >= PresetFile::SettingsOffset && !statusByteInSettings;
    Fuzz::check(damage.isEmpty() == sound,
                "a preset is refused exactly when it ends inside its tag or holds a status byte");
    if (!damage.isEmpty())
        return 0;

    model->loadPresetData(record);
    const QByteArray& image = model->imageData();
    Fuzz::check(image.size() == SysExMessages::kImageSize, "the image keeps its size");
    Fuzz::check(SysExMessages::firstStatusByteInBody(SysExMessages::configurationWrite(image)) < 0,
                "a preset that loads goes out as a write without a status byte inside");
    Fuzz::check(PresetFile::buildRecord(image).mid(PresetFile::SettingsOffset) ==
                    record.mid(PresetFile::SettingsOffset),
                "a loaded preset saves back with the same settings");
    return 0;
}
