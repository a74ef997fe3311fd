#include "ui/ColorPalette.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

// Gap between the disc and the item's edge, so the marker stays visible at the rim.
constexpr int kRimGap = 5;
// The cross-hair's four arms run from 7 to 10 pixels off the marker; its centre stays open
// so the picked colour shows.
constexpr int kArmStart = 7;
constexpr int kArmEnd = 10;
constexpr int kArmWidth = 3;

QConicalGradient hueGradient()
{
    QConicalGradient gradient(0, 0, 0);
    const QColor hues[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta};
    for (int i = 0; i < 6; ++i)
        gradient.setColorAt(i * 60 / 360.0, hues[i]);
    gradient.setColorAt(1, Qt::red);
    return gradient;
}

} // namespace

ColorPalette::ColorPalette(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ColorPalette::paint(QPainter* painter)
{
    const int width = int(this->width());
    const int height = int(this->height());
    m_radius = std::min(width, height) / 2 - kRimGap;
    m_discRect =
        QRect((width - 2 * m_radius) / 2, (height - 2 * m_radius) / 2, 2 * m_radius, 2 * m_radius);
    m_wheel = paintedWheel();
    painter->drawImage(QRect(0, 0, width, height), m_wheel);
    // The marker goes over the image, not into it: picking reads the image, and a drag that
    // lands on the previous marker's arms must still find the wheel's colour there.
    paintMarker(painter);
}

QImage ColorPalette::paintedWheel() const
{
    QImage wheel(int(width()), int(height()), QImage::Format_RGBA8888);
    wheel.fill(QColor(0, 0, 0, 0));
    QPainter painter(&wheel);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRect(0, 0, wheel.width(), wheel.height()).center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(hueGradient());
    painter.drawEllipse(QPoint(0, 0), m_radius, m_radius);
    return wheel;
}

void ColorPalette::paintMarker(QPainter* painter) const
{
    if (m_markerPoint.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, kArmWidth));
    const int x = m_markerPoint.x();
    const int y = m_markerPoint.y();
    painter->drawLine(x - kArmEnd, y, x - kArmStart, y);
    painter->drawLine(x + kArmStart, y, x + kArmEnd, y);
    painter->drawLine(x, y - kArmEnd, x, y - kArmStart);
    painter->drawLine(x, y + kArmStart, x, y + kArmEnd);
}

bool ColorPalette::isOnDisc(int x, int y) const
{
    const QPoint centre = m_discRect.center();
    const double distance = std::hypot(double(x - centre.x()), double(y - centre.y()));
    // Before the first paint there is no wheel to pick from.
    return distance <= m_discRect.width() / 2 && m_wheel.valid(x, y);
}

void ColorPalette::setMarkerPoint(const QPoint& point)
{
    if (point == m_markerPoint)
        return;
    m_markerPoint = point;
    emit markerPointChanged();
}

void ColorPalette::mouseMove(int x, int y)
{
    setMarkerPoint(QPoint(x, y));
    if (!isOnDisc(x, y))
        return;
    emit colorChang(m_wheel.pixelColor(x, y).name());
    update();
}

void ColorPalette::clearPoint()
{
    setMarkerPoint(QPoint());
    update();
}
