#pragma once

#include "model/SettingNames.h"

#include <QByteArray>
#include <QString>
#include <QVector>

/// The named settings in which two configuration images differ, in image order.
class SettingsDiff
{
public:
    /// How knob types compare. The knob page offers CC and pitch bend only and stores pitch
    /// bend as 1, while the batch fill stores it as 2: with PitchBendAlike, a knob type 1 and
    /// a knob type 2 count as the same setting.
    enum class KnobTypes
    {
        Exact,
        PitchBendAlike
    };

    struct Difference
    {
        const SettingNames::Setting* setting = nullptr;
        int before = 0;
        int after = 0;

        /// "bank B / pad 5 / note: 60 (C4) -> 62 (D4)"
        QString line() const;
    };

    /// Compares the settings bytes (7 to 1006) of two 1008-byte images.
    static QVector<Difference> compare(const QByteArray& before, const QByteArray& after,
                                       KnobTypes knobTypes = KnobTypes::Exact);
};
