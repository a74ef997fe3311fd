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
    qreal logicalDotsPerInch(int screen) const override;
    qreal primaryDevicePixelRatio() const override;
    qreal primaryLogicalDotsPerInch() const override;
    void watchScreens() override;

private:
    void reportChange(QScreen* screen, qreal dpi);

    QVector<QPointer<QScreen>> m_watched;
};
