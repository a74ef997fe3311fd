#pragma once

#include <QByteArray>
#include <initializer_list>

/// A byte string written as numbers, e.g. bytes({0xF0, 0x02, 0xF7}).
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value & 255));
    return result;
}
