#pragma once

#include <QString>

class MainWindow;
class QObject;
class QQuickItem;
class QQuickWindow;

/// Finds and works the scene's items by objectName as the user would: a click is a press and
/// release in the middle of a visible item. The dialogs' items are found too.
class SceneDriver
{
public:
    explicit SceneDriver(MainWindow& window) : m_window(window) {}

    QQuickWindow* window() const;
    QObject* object(const QString& name) const;
    QQuickItem* item(const QString& name) const;
    bool isShown(const QString& name) const;
    QString textOf(const QString& name) const;
    /// False when the item is missing or hidden.
    bool click(const QString& name);
    /// The context object the scene knows by `name` ("Ftp", "FirmwareUpdate", ...).
    QObject* contextObject(const QString& name) const;
    /// Saves the window, dialogs included, as `name` into QUINTREL_SCREENSHOT_DIR when that is
    /// set (tests/screenshot.sh).
    void saveScreenshot(const QString& name) const;

private:
    MainWindow& m_window;
};
