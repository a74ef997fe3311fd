/*
 * Works out the scene's scale factor from the screen that holds most of the main window. Start-up,
 * a move onto another screen and a dots-per-inch change on the current screen all go through
 * rateFor() and leave the result in m_scalingRate; the last two then emit screenChanged().
 * Dots-per-inch changes are reported for the screens covered by the latest screenCountChange().
 */
#include "app/ScreenScaling.h"

#include "app/ScreenInfo.h"

#include <QDebug>
#include <QWidget>

namespace {
const double kDesignDotsPerInch = 96.0;
// The scene's design size (main.qml), which the scaled window must fit.
const QSize kDesignSize(1520, 780);
} // namespace

ScreenScaling::ScreenScaling(QWidget* window, ScreenInfo* screens, QObject* parent)
    : QObject(parent), m_window(window), m_screens(screens)
{
    m_screens->setParent(this);
    connect(m_screens, &ScreenInfo::logicalDotsPerInchChanged, this,
            [this](int screen, qreal) { onDotsPerInchChanged(screen); });
}

int ScreenScaling::screenHolding(const QRect& rect, const QList<QRect>& screens)
{
    int best = -1;
    // Starting at 0 with a strict comparison rules out screens that do not overlap, and of two
    // equal shares the lower index wins.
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
    // A window lying outside every screen counts as being on the first one, so callers always get
    // a usable index.
    return screen < 0 ? 0 : screen;
}

double ScreenScaling::rateFor(int screen) const
{
    if (!qFuzzyCompare(m_screens->devicePixelRatio(screen), 1.0))
        return 1.0;
    return rateFittingScreen(screen, m_screens->logicalDotsPerInch(screen) / kDesignDotsPerInch);
}

double ScreenScaling::rateFittingScreen(int screen, double rate) const
{
    const QRect area = m_screens->availableGeometry(screen);
    // A rate of at most 1 needs no lowering, and leaving here also keeps the upper bound of
    // qBound() from falling below its lower one.
    if (rate <= 1.0 || area.isEmpty())
        return rate;
    const double fit = qMin(double(area.width()) / kDesignSize.width(),
                            double(area.height()) / kDesignSize.height());
    // At 144 dots per inch the rate is 1.5; a free area of 1920 x 1040 allows the smaller of 1.263
    // and 1.333, so 1.263 is returned. An area of 1366 x 728 allows only 0.899, which is raised to
    // 1.
    return qBound(1.0, fit, rate);
}

void ScreenScaling::takeInitialRate()
{
    const int screen = screenUnderWindow();
    m_scalingRate = rateFor(screen);
    qInfo().nospace() << "Scene scale " << m_scalingRate << " on screen " << screen << " ("
                      << m_screens->logicalDotsPerInch(screen)
                      << " logical dots per inch, device pixel ratio "
                      << m_screens->devicePixelRatio(screen) << ")";
}

void ScreenScaling::followWindow(int x, int y)
{
    if (m_window)
        m_window->move(x, y);
    // Looked up after the move, because the window's new frame decides the screen.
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
    m_scalingRate = rateFor(screen);
    qDebug() << "===logicalDotsPerInch=====" << m_screens->logicalDotsPerInch(screen);
    emit screenChanged();
}

void ScreenScaling::screenCountChange()
{
    m_screens->watchScreens();
}

void ScreenScaling::onDotsPerInchChanged(int screen)
{
    // Other screens' values are not needed yet: followWindow() reads them when the window gets
    // there.
    if (screen != screenUnderWindow())
        return;
    m_scalingRate = rateFor(screen);
    emit screenChanged();
}
