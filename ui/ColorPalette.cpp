#include "ui/ColorPalette.h"

ColorPalette::ColorPalette(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ColorPalette::paint(QPainter* painter)
{
    Q_UNUSED(painter)
}
