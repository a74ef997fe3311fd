#pragma once

#include "app/MainWindow.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

/// Reaching the editor's scene from a test or a benchmark.
namespace SceneItems {

/// The scene's top-level window; null before the scene is made.
inline QQuickWindow* window(MainWindow& mainWindow)
{
    const QList<QObject*> roots = mainWindow.engine()->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

/// The item called `name` below `root`. Items a Repeater makes are no QObject children of the
/// scene, so findChild() misses them; the item tree has them all. Null when there is none.
inline QQuickItem* find(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}

} // namespace SceneItems
