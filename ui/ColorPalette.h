#pragma once

#include <QImage>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QRect>

/// The painted colour wheel of the colour dialog: a fully saturated disc whose hue follows
/// the angle (red at 3 o'clock, counter-clockwise through yellow, green, cyan, blue and
/// magenta), with a cross-hair marker at the last picked point.
///
/// The wheel's radius, disc rectangle and image are rebuilt at every paint, so a new item
/// size (the scene's scaling) takes effect with the next paint; picking reads the image of
/// the last paint.
class ColorPalette : public QQuickPaintedItem
{
    Q_OBJECT
    /// The marker; (0, 0) means none. Read-only: mouseMove and clearPoint move it.
    Q_PROPERTY(QPoint markerPoint READ markerPoint NOTIFY markerPointChanged)
public:
    explicit ColorPalette(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    /// Moves the marker to (x, y), in item coordinates. Inside the disc (its rim included)
    /// emits the colour under the point and repaints; outside emits and repaints nothing.
    Q_INVOKABLE void mouseMove(int x, int y);
    /// Takes the marker away and repaints.
    Q_INVOKABLE void clearPoint();

    /// Radius of the disc at the last paint.
    int radius() const { return m_radius; }
    /// The square the disc fills, at the last paint.
    QRect discRect() const { return m_discRect; }
    QPoint markerPoint() const { return m_markerPoint; }

signals:
    /// A picked colour as "#rrggbb", lower-case.
    void colorChang(QString colorStr);
    void markerPointChanged();

private:
    QImage paintedWheel() const;
    void paintMarker(QPainter* painter) const;
    bool isOnDisc(int x, int y) const;
    void setMarkerPoint(const QPoint& point);

    QPoint m_markerPoint;
    int m_radius = 0;
    QRect m_discRect;
    QImage m_wheel;
};
