/*
 * Looks the setting up by key on every call and returns one of its limits, with a shared helper
 * that reports unknown keys.
 */
#include "ui/SettingRanges.h"

#include "model/DataManagement.h"

#include <QDebug>

namespace {

const SettingNames::Setting* settingFor(const QString& valueType)
{
    const SettingNames::Setting* setting = DataManagement::settingOf(valueType);
    // Only logs: the null still reaches the callers, which must test it before reading a limit.
    if (!setting)
        qWarning() << "SettingRanges: no setting has the value-type key" << valueType;
    return setting;
}

} // namespace

int SettingRanges::minimumOf(const QString& valueType) const
{
    const SettingNames::Setting* setting = settingFor(valueType);
    return setting ? setting->minimum : 0;
}

int SettingRanges::maximumOf(const QString& valueType) const
{
    const SettingNames::Setting* setting = settingFor(valueType);
    return setting ? setting->maximum : 0;
}
