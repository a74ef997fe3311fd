/*
 * Adds to the ScreenInfo interface a lookup from list index to QScreen and a record of watched
 * screens.
 */
#pragma once

#include "app/ScreenInfo.h"

#include <QPointer>
#include <QScreen>
#include <QVector>

/// ScreenInfo over the application's real screens.
class QtScreenInfo : public ScreenInfo
{
    Q_OBJECT
public:
    using ScreenInfo::ScreenInfo;

    QList<QRect> screenGeometries() const override;
    QRect availableGeometry(int screen) const override;
    qreal logicalDotsPerInch(int screen) const override;
    qreal devicePixelRatio(int screen) const override;
    void watchScreens() override;

private:
    static const QScreen* screenAt(int screen);
    void reportChange(QScreen* screen, qreal dpi);

    // QPointer entries turn null once their screen object is destroyed, so an unplugged screen
    // leaves no dangling pointer.
    QVector<QPointer<QScreen>> m_watched;
};
