#include "app/ScreenScaling.h"

#include "app/ScreenInfo.h"

#include <QDebug>
#include <QWidget>

namespace {
const double kDesignDotsPerInch = 96.0;
}

ScreenScaling::ScreenScaling(QWidget* window, ScreenInfo* screens, QObject* parent)
    : QObject(parent), m_window(window), m_screens(screens)
{
    m_screens->setParent(this);
    connect(m_screens, &ScreenInfo::logicalDotsPerInchChanged, this,
            &ScreenScaling::onDotsPerInchChanged);
}

int ScreenScaling::screenHolding(const QRect& rect, const QList<QRect>& screens)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect part = rect.intersected(screens.at(i));
        const qint64 area = qint64(part.width()) * part.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

int ScreenScaling::screenUnderWindow() const
{
    if (!m_window)
        return 0;
    const int screen = screenHolding(m_window->frameGeometry(), m_screens->screenGeometries());
    return screen < 0 ? 0 : screen;
}

void ScreenScaling::takeInitialRate()
{
    m_scalingRate = m_screens->logicalDotsPerInch(screenUnderWindow()) / kDesignDotsPerInch;
}

double ScreenScaling::screenScaleFactor() const
{
    return m_screens->primaryDevicePixelRatio() * m_screens->primaryLogicalDotsPerInch() /
           kDesignDotsPerInch;
}

void ScreenScaling::followWindow(int x, int y)
{
    if (m_window)
        m_window->move(x, y);
    const int screen = screenUnderWindow();
    if (!m_seenFirstMove) {
        // The first move only tells where the scene window is; the rate already fits it.
        m_seenFirstMove = true;
        m_lastScreen = screen;
        return;
    }
    if (screen == m_lastScreen)
        return;
    m_lastScreen = screen;
    const qreal dpi = m_screens->logicalDotsPerInch(screen);
    m_scalingRate = dpi / kDesignDotsPerInch;
    qDebug() << "===logicalDotsPerInch=====" << dpi;
    emit screenChanged();
}

void ScreenScaling::screenCountChange()
{
    m_screens->watchScreens();
}

void ScreenScaling::onDotsPerInchChanged(int screen, qreal dpi)
{
    if (screen != screenUnderWindow())
        return;
    m_scalingRate = dpi / kDesignDotsPerInch;
    emit screenChanged();
}
