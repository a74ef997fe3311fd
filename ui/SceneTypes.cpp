/*
 * Enters the C++ types in QML's type registry, which must happen before a scene that imports them
 * is loaded.
 */
#include "ui/SceneTypes.h"

#include "ui/ColorPalette.h"
#include "ui/NoteDataModel.h"
#include "ui/SettingRanges.h"

#include <QtQml>

void SceneTypes::registerAll()
{
    // The static's initialiser runs once, even with concurrent callers.
    static const bool registered = [] {
        qmlRegisterType<ColorPalette>("ColorP", 1, 0, "ColorPalette");
        qmlRegisterType<NoteDataModel>("NoteData", 1, 0, "NoteDataModel");
        // The QML engine owns the object this returns.
        qmlRegisterSingletonType<SettingRanges>(
            "Settings", 1, 0, "SettingRanges",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingRanges; });
        return true;
    }();
    Q_UNUSED(registered)
}
