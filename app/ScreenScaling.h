#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class ScreenInfo;

/// The scene is laid out in design pixels for 96 logical dots per inch. This class keeps the one
/// factor the scene and its pop-ups scale by, for the screen under the hidden main window,
/// moves the main window along with the scene window, and announces new factors.
///
/// The factor is applied on top of Qt's own scaling, so it must not repeat it: while Qt scales
/// the application (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_AUTO_SCREEN_SCALE_FACTOR: a
/// device pixel ratio other than 1) Qt already enlarges every logical pixel and the factor is
/// 1; otherwise it is the screen's logical dots per inch over 96. A factor above 1 is lowered
/// until the scaled window fits the screen's free area, but never below 1.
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
    /// The current factor, which pop-ups created later scale by.
    double scalingRate() const { return m_scalingRate; }
    /// The factor the scene starts with: the same as scalingRate(), so that pop-ups match the
    /// scene.
    double screenScaleFactor() const { return m_scalingRate; }
    /// Moves the main window to (x, y); a new screen under it gives a new rate.
    void followWindow(int x, int y);
    /// Watches the dots per inch of every screen (again after screens came or went).
    void screenCountChange();

signals:
    /// The rate has a new value.
    void screenChanged();

private:
    int screenUnderWindow() const;
    double rateFor(int screen) const;
    double rateFittingScreen(int screen, double rate) const;
    void onDotsPerInchChanged(int screen);

    QPointer<QWidget> m_window;
    ScreenInfo* m_screens;
    double m_scalingRate = 1.0;
    int m_lastScreen = -1;
    bool m_seenFirstMove = false;
};
