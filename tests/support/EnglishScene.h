#pragma once

#include "i18n/LanguageSetting.h"

#include <QString>

/// Remembers English in a language setting file of the test's own in `dir`, so that a test
/// reads the scene's texts as written: without a setting the scene starts in Chinese.
inline void rememberEnglishScene(const QString& dir)
{
    LanguageSetting::setFilePath(dir + QStringLiteral("/setting.ini"));
    LanguageSetting::write(QStringLiteral("en"));
}
