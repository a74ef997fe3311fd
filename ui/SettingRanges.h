#pragma once

#include <QObject>
#include <QString>

/// The ranges of the settings for the scene's number fields, read from the model's table of
/// settings, so that a field never lets through a value its setting does not allow. The scene
/// imports it as the singleton `SettingRanges` of "Settings" 1.0 and names a setting by the
/// value-type key its page writes ("uniStreng", "wbData", "bqmLsbMax").
class SettingRanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// The smallest value the setting allows. An unknown key logs a warning and gives 0, as
    /// maximumOf() does, so that a field with a mistaken key takes nothing but 0.
    Q_INVOKABLE int minimumOf(const QString& valueType) const;
    /// The largest value the setting allows; 0 for an unknown key.
    Q_INVOKABLE int maximumOf(const QString& valueType) const;
};
