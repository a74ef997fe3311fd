#include "model/SettingsDiff.h"

using Setting = SettingNames::Setting;

namespace {

// The bytes are compared, not the values: a tempo byte with bits above its nibble differs
// although the value read from it does not.
bool same(const Setting& setting, const QByteArray& before, const QByteArray& after)
{
    return before.mid(setting.offset, setting.size) == after.mid(setting.offset, setting.size);
}

} // namespace

QString SettingsDiff::Difference::line() const
{
    return QStringLiteral("%1: %2 -> %3")
        .arg(setting->name, SettingNames::valueText(*setting, before),
             SettingNames::valueText(*setting, after));
}

QVector<SettingsDiff::Difference> SettingsDiff::compare(const QByteArray& before,
                                                        const QByteArray& after)
{
    QVector<Difference> differences;
    for (const Setting& setting : SettingNames::all()) {
        if (!same(setting, before, after))
            differences.append(Difference{&setting, SettingNames::read(before, setting),
                                          SettingNames::read(after, setting)});
    }
    return differences;
}
