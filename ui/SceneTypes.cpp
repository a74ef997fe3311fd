#include "ui/SceneTypes.h"

#include "ui/ColorPalette.h"
#include "ui/NoteDataModel.h"

#include <QtQml>

void SceneTypes::registerAll()
{
    static const bool registered = [] {
        qmlRegisterType<ColorPalette>("ColorP", 1, 0, "ColorPalette");
        qmlRegisterType<NoteDataModel>("NoteData", 1, 0, "NoteDataModel");
        return true;
    }();
    Q_UNUSED(registered)
}
