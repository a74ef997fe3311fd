/*
 * Drives the QML scene of a MainWindow by object name. Lookups go through window(), which is null
 * while the scene has no top-level window, and the queries and clicks build on item(), so a
 * missing item gives a warning and a neutral result, not a crash.
 */
#include "support/SceneDriver.h"

#include "app/MainWindow.h"
#include "support/SceneItems.h"

#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

QQuickWindow* SceneDriver::window() const
{
    return SceneItems::window(m_window);
}

QObject* SceneDriver::object(const QString& name) const
{
    // Unlike item(), a failed lookup here is silent.
    return window() ? window()->findChild<QObject*>(name) : nullptr;
}

QQuickItem* SceneDriver::item(const QString& name) const
{
    auto* found = window() ? window()->findChild<QQuickItem*>(name) : nullptr;
    if (!found)
        qWarning().noquote() << "no scene item" << name;
    return found;
}

bool SceneDriver::isShown(const QString& name) const
{
    const QQuickItem* found = item(name);
    return found && found->isVisible();
}

QString SceneDriver::textOf(const QString& name) const
{
    const QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
}

bool SceneDriver::click(const QString& name)
{
    QQuickItem* found = item(name);
    // isVisible() is also false when a parent is hidden.
    if (!found || !found->isVisible())
        return false;
    // Mouse events need window coordinates: an 80 x 20 item at (100, 50) is clicked at (140, 60).
    const QPointF centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

QObject* SceneDriver::contextObject(const QString& name) const
{
    // An unknown name gives an invalid QVariant, hence null.
    return m_window.engine()->rootContext()->contextProperty(name).value<QObject*>();
}

void SceneDriver::saveScreenshot(const QString& name) const
{
    const QString dir = qEnvironmentVariable("QUINTREL_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window())
        return;
    QDir().mkpath(dir);
    // The image format follows from the suffix of the name.
    if (!window()->grabWindow().save(dir + QLatin1Char('/') + name))
        qWarning().noquote() << "cannot save the screenshot" << name;
}
