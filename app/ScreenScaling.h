#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class ScreenInfo;

/// The scene is laid out for 96 logical dots per inch. This class keeps the factor the scene
/// scales by (the dots per inch of the screen under the hidden main window, divided by 96),
/// moves the main window along with the scene window, and announces new factors.
class ScreenScaling : public QObject
{
    Q_OBJECT
public:
    /// `window` is the hidden main window that follows the scene window; `screens` is taken
    /// over (this object becomes its parent).
    ScreenScaling(QWidget* window, ScreenInfo* screens, QObject* parent = nullptr);

    /// Index of the screen holding the largest part of `rect`; -1 when none holds any of it.
    static int screenHolding(const QRect& rect, const QList<QRect>& screens);

    /// Sets the rate from the screen under the main window now (done once at start-up).
    void takeInitialRate();
    /// The current factor.
    double scalingRate() const { return m_scalingRate; }
    /// Device pixel ratio times logical dots per inch of the primary screen, over 96.
    double screenScaleFactor() const;
    /// Moves the main window to (x, y); a new screen under it gives a new rate.
    void followWindow(int x, int y);
    /// Watches the dots per inch of every screen (again after screens came or went).
    void screenCountChange();

signals:
    /// The rate has a new value.
    void screenChanged();

private:
    int screenUnderWindow() const;
    void onDotsPerInchChanged(int screen, qreal dpi);

    QPointer<QWidget> m_window;
    ScreenInfo* m_screens;
    double m_scalingRate = 1.0;
    int m_lastScreen = -1;
    bool m_seenFirstMove = false;
};
