#pragma once

#include "model/SettingNames.h"

#include <QByteArray>
#include <QString>
#include <QVector>

/// The named settings in which two configuration images differ, in image order.
class SettingsDiff
{
public:
    struct Difference
    {
        const SettingNames::Setting* setting = nullptr;
        int before = 0;
        int after = 0;

        /// "bank B / pad 5 / note: 60 (C4) -> 62 (D4)"
        QString line() const;
    };

    /// Compares the settings bytes (7 to 1006) of two 1008-byte images, every setting byte for
    /// byte: a knob held as channel pressure (1) where pitch bend (2) was sent differs.
    static QVector<Difference> compare(const QByteArray& before, const QByteArray& after);
};
