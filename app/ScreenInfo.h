#pragma once

#include <QList>
#include <QObject>
#include <QRect>

/// What the scaling logic needs to know about the desktop's screens. One implementation asks
/// Qt (QtScreenInfo); tests inject their own screens and dots-per-inch values.
class ScreenInfo : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Geometry of every screen, indexed like QGuiApplication::screens().
    virtual QList<QRect> screenGeometries() const = 0;
    /// Logical dots per inch of one screen; 96 for an index outside the list.
    virtual qreal logicalDotsPerInch(int screen) const = 0;
    /// Device pixel ratio of the primary screen.
    virtual qreal primaryDevicePixelRatio() const = 0;
    /// Logical dots per inch of the primary screen.
    virtual qreal primaryLogicalDotsPerInch() const = 0;
    /// Starts reporting dots-per-inch changes of every screen now in the list with
    /// logicalDotsPerInchChanged. Screens already watched are not watched twice.
    virtual void watchScreens() = 0;

signals:
    void logicalDotsPerInchChanged(int screen, qreal dpi);
};
