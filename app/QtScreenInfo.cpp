/*
 * Answers questions about the attached screens from Qt's current list and passes on changes of
 * their logical DPI. Screens are addressed by their position in that list, which is fetched anew
 * on each call, so an index may mean another screen after one is added or removed.
 */
#include "app/QtScreenInfo.h"

#include <QGuiApplication>

namespace {
const qreal kDesignDotsPerInch = 96.0;
}

QList<QRect> QtScreenInfo::screenGeometries() const
{
    QList<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens())
        geometries << screen->geometry();
    return geometries;
}

// Returns null for an index outside the list, which the getters below turn into an empty
// rectangle, 96 DPI or a ratio of 1.0.
const QScreen* QtScreenInfo::screenAt(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screen >= 0 && screen < screens.size() ? screens.at(screen) : nullptr;
}

QRect QtScreenInfo::availableGeometry(int screen) const
{
    const QScreen* found = screenAt(screen);
    return found ? found->availableGeometry() : QRect();
}

qreal QtScreenInfo::logicalDotsPerInch(int screen) const
{
    const QScreen* found = screenAt(screen);
    return found ? found->logicalDotsPerInch() : kDesignDotsPerInch;
}

qreal QtScreenInfo::devicePixelRatio(int screen) const
{
    const QScreen* found = screenAt(screen);
    return found ? found->devicePixelRatio() : 1.0;
}

void QtScreenInfo::watchScreens()
{
    m_watched.removeAll(nullptr);
    for (QScreen* screen : QGuiApplication::screens()) {
        // Skipping known screens lets this run again after a screen is added without a second
        // connection, which would report each change twice.
        if (m_watched.contains(screen))
            continue;
        m_watched << screen;
        connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                [this, screen](qreal dpi) { reportChange(screen, dpi); });
    }
}

void QtScreenInfo::reportChange(QScreen* screen, qreal dpi)
{
    // The index is looked up when the change happens: screens before it may have gone.
    const int index = QGuiApplication::screens().indexOf(screen);
    if (index >= 0)
        emit logicalDotsPerInchChanged(index, dpi);
}
