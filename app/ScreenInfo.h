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

    /// Geometry of every screen in logical pixels, indexed like QGuiApplication::screens().
    virtual QList<QRect> screenGeometries() const = 0;
    /// The part of one screen that windows may use (less panels), in logical pixels; an empty
    /// rectangle for an index outside the list.
    virtual QRect availableGeometry(int screen) const = 0;
    /// Logical dots per inch of one screen; 96 for an index outside the list.
    virtual qreal logicalDotsPerInch(int screen) const = 0;
    /// Device pixels per logical pixel of one screen: other than 1 while Qt scales the
    /// application itself; 1 for an index outside the list.
    virtual qreal devicePixelRatio(int screen) const = 0;
    /// Starts reporting dots-per-inch changes of every screen now in the list with
    /// logicalDotsPerInchChanged. Screens already watched are not watched twice.
    virtual void watchScreens() = 0;

signals:
    void logicalDotsPerInchChanged(int screen, qreal dpi);
};
