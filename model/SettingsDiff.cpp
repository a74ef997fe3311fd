#include "model/SettingsDiff.h"

using Setting = SettingNames::Setting;

namespace {

bool isKnobType(const Setting& setting)
{
    return setting.control == SettingNames::Control::Knob && setting.field == QLatin1String("type");
}

bool isPitchBend(int knobType)
{
    return knobType == 1 || knobType == 2;
}

// The bytes are compared, not the values: a tempo byte with bits above its nibble differs
// although the value read from it does not.
bool same(const Setting& setting, const QByteArray& before, const QByteArray& after,
          SettingsDiff::KnobTypes knobTypes)
{
    if (before.mid(setting.offset, setting.size) == after.mid(setting.offset, setting.size))
        return true;
    return knobTypes == SettingsDiff::KnobTypes::PitchBendAlike && isKnobType(setting) &&
           isPitchBend(SettingNames::read(before, setting)) &&
           isPitchBend(SettingNames::read(after, setting));
}

} // namespace

QString SettingsDiff::Difference::line() const
{
    return QStringLiteral("%1: %2 -> %3")
        .arg(setting->name, SettingNames::valueText(*setting, before),
             SettingNames::valueText(*setting, after));
}

QVector<SettingsDiff::Difference>
SettingsDiff::compare(const QByteArray& before, const QByteArray& after, KnobTypes knobTypes)
{
    QVector<Difference> differences;
    for (const Setting& setting : SettingNames::all()) {
        if (!same(setting, before, after, knobTypes))
            differences.append(Difference{&setting, SettingNames::read(before, setting),
                                          SettingNames::read(after, setting)});
    }
    return differences;
}
