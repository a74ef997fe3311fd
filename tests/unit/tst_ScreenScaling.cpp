/*
 * Checks which scaling rate ScreenScaling takes from the screen that holds the window, and when it
 * announces a change. Apart from screenHolding, the tests build a Fixture, set sizes, dots per
 * inch and ratios on its fake screens, and then drive the scaling through calls such as
 * takeInitialRate and followWindow or through a dpi change. The fake hands out its current values,
 * so a test sets them before the call that reads them. Spies on screenChanged tell a silent move
 * from an announced one.
 */
#include "app/ScreenInfo.h"
#include "app/ScreenScaling.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

// Two screens side by side unless a test says otherwise, in logical pixels, wholly free for
// windows; dots per inch and device pixel ratios set per test.
class FakeScreenInfo : public ScreenInfo
{
public:
    QList<QRect> geometries{QRect(0, 0, 2560, 1440), QRect(2560, 0, 2560, 1440)};
    QList<qreal> dpi{96, 96};
    QList<qreal> ratios{1, 1};
    int watchCalls = 0;

    QList<QRect> screenGeometries() const override { return geometries; }
    QRect availableGeometry(int screen) const override { return geometries.value(screen); }
    // A screen missing from the list counts as 96 dpi, and below as ratio 1, so a test may set
    // fewer values than there are screens.
    qreal logicalDotsPerInch(int screen) const override { return dpi.value(screen, 96); }
    qreal devicePixelRatio(int screen) const override { return ratios.value(screen, 1); }
    void watchScreens() override { ++watchCalls; }

    void changeDpi(int screen, qreal value)
    {
        // The value is stored before the signal goes out, so a slot that reads it back gets the
        // new one. The index must lie within the list.
        dpi[screen] = value;
        emit logicalDotsPerInchChanged(screen, value);
    }
};

// The order of the members matters: scaling takes pointers to the window and the screens, so both
// must be initialized before it. It is also destroyed before the window.
struct Fixture
{
    QWidget window;
    FakeScreenInfo* screens = new FakeScreenInfo;
    ScreenScaling scaling{&window, screens};

    // This is the design size that the scale factors apply to; several tests count on its width of
    // 1520 to place the window across two screens.
    Fixture() { window.resize(1520, 780); }
};

} // namespace

class tst_ScreenScaling : public QObject
{
    Q_OBJECT
private slots:
    void initialRateFollowsScreenUnderWindow_data();
    void initialRateFollowsScreenUnderWindow();
    void sceneScaledOnceFitsScreen_data();
    void sceneScaledOnceFitsScreen();
    void screenScaledByQtKeepsDesignScaleAfterMove();
    void firstMoveNeverEmits();
    void movesWithinOneScreenEmitsNothing();
    void moveToOtherScreenEmitsOnceWithItsRate();
    void dpiChangeOnlyCountsForScreenUnderWindow();
    void screenHolding_data();
    void screenHolding();
    void screenCountChangeWatchesScreens();
};

void tst_ScreenScaling::initialRateFollowsScreenUnderWindow_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<double>("rate");
    // The rate is the dots per inch divided by 96, so 120 gives 1.25 and 144 gives 1.5.
    QTest::newRow("96") << qreal(96) << 1.0;
    QTest::newRow("120") << qreal(120) << 1.25;
    QTest::newRow("144") << qreal(144) << 1.5;
}

void tst_ScreenScaling::initialRateFollowsScreenUnderWindow()
{
    QFETCH(qreal, dpi);
    QFETCH(double, rate);
    Fixture f;
    // The first screen's 72 dpi matches no row, so a rate read from the wrong screen would show.
    f.screens->dpi = {72, dpi};
    f.window.move(3000, 100); // wholly on the second screen
    // Moving the window does not change the rate by itself; takeInitialRate() looks at where the
    // window is.
    QCOMPARE(f.scaling.scalingRate(), 1.0);
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.scalingRate(), rate);
}

// One screen of `physical` device pixels. Qt's own scaling shows as the device pixel ratio,
// which shrinks the logical screen, and as the logical dots per inch Qt reports with it
// (QT_SCALE_FACTOR keeps them, QT_SCREEN_SCALE_FACTORS divides them).
void tst_ScreenScaling::sceneScaledOnceFitsScreen_data()
{
    QTest::addColumn<QSize>("physical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<double>("factor");
    const QSize uhd(3840, 2160);
    QTest::newRow("QT_SCALE_FACTOR=1") << uhd << qreal(1) << qreal(96) << 1.0;
    QTest::newRow("QT_SCALE_FACTOR=1.25") << uhd << qreal(1.25) << qreal(96) << 1.0;
    QTest::newRow("QT_SCALE_FACTOR=1.5") << uhd << qreal(1.5) << qreal(96) << 1.0;
    QTest::newRow("QT_SCALE_FACTOR=2") << uhd << qreal(2) << qreal(96) << 1.0;
    QTest::newRow("QT_SCREEN_SCALE_FACTORS=2") << uhd << qreal(2) << qreal(48) << 1.0;
    // Once the ratio is above 1 Qt already scales, so the factor stays 1.0 whatever the dots per
    // inch. Applying 192 / 96 on top would scale the scene twice.
    QTest::newRow("QT_SCALE_FACTOR=2, 192 dpi fonts") << uhd << qreal(2) << qreal(192) << 1.0;
    QTest::newRow("no Qt scaling, 120 dpi") << uhd << qreal(1) << qreal(120) << 1.25;
    QTest::newRow("no Qt scaling, 192 dpi") << uhd << qreal(1) << qreal(192) << 2.0;
    // 144 dpi asks for 1.5, but 1520 * 1.5 = 2280 pixels do not fit in 1920. The factor is cut to
    // 1920 / 1520, about 1.26, at which the height of about 985 still fits in 1080.
    QTest::newRow("no Qt scaling, 144 dpi, full HD")
        << QSize(1920, 1080) << qreal(1) << qreal(144) << 1920 / 1520.0;
}

void tst_ScreenScaling::sceneScaledOnceFitsScreen()
{
    QFETCH(QSize, physical);
    QFETCH(qreal, ratio);
    QFETCH(qreal, dpi);
    QFETCH(double, factor);
    Fixture f;
    // The logical screen shrinks by the ratio: 3840x2160 at 1.5 becomes 2560x1440.
    f.screens->geometries = {QRect(QPoint(0, 0), (QSizeF(physical) / ratio).toSize())};
    f.screens->dpi = {dpi};
    f.screens->ratios = {ratio};
    f.scaling.takeInitialRate();

    QCOMPARE(f.scaling.screenScaleFactor(), factor);
    QCOMPARE(f.scaling.scalingRate(), f.scaling.screenScaleFactor()); // pop-ups match the scene
    // The scene sets its window to the design size times the factor, in logical pixels; Qt
    // multiplies that by the ratio.
    const QSize devicePixels = (QSizeF(1520, 780) * factor * ratio).toSize();
    QVERIFY2(
        devicePixels.width() <= physical.width() && devicePixels.height() <= physical.height(),
        qPrintable(QStringLiteral("%1x%2").arg(devicePixels.width()).arg(devicePixels.height())));
}

void tst_ScreenScaling::screenScaledByQtKeepsDesignScaleAfterMove()
{
    Fixture f;
    f.screens->dpi = {120, 192};
    f.screens->ratios = {1, 2};
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.scalingRate(), 1.25);
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    // The first call only settles the starting screen and emits nothing; the second, to the other
    // screen, is the one counted.
    f.scaling.followWindow(0, 0);
    f.scaling.followWindow(3000, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.scaling.scalingRate(), 1.0);
    // The signal comes for a dpi change on the window's screen even though the rate stays at 1.0,
    // because the ratio of 2 still rules out further scaling.
    f.screens->changeDpi(1, 96);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.scaling.scalingRate(), 1.0);
}

void tst_ScreenScaling::firstMoveNeverEmits()
{
    Fixture f;
    f.screens->dpi = {96, 144};
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    f.scaling.followWindow(3000, 0); // lands on another screen than at start
    QCOMPARE(f.window.pos(), QPoint(3000, 0));
    QCOMPARE(changed.count(), 0);
    // The second screen's 144 dpi would give 1.5, but the first move leaves the rate as it was.
    QCOMPARE(f.scaling.scalingRate(), 1.0);
}

void tst_ScreenScaling::movesWithinOneScreenEmitsNothing()
{
    Fixture f;
    f.screens->dpi = {120, 144};
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    f.scaling.followWindow(10, 10);
    f.scaling.followWindow(11, 10);
    f.scaling.followWindow(300, 200);
    QCOMPARE(changed.count(), 0);
    // followWindow() moves the window itself, so its position is that of the last call even when
    // no signal is sent.
    QCOMPARE(f.window.pos(), QPoint(300, 200));
}

void tst_ScreenScaling::moveToOtherScreenEmitsOnceWithItsRate()
{
    Fixture f;
    f.screens->dpi = {96, 120};
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    f.scaling.followWindow(0, 0);
    f.scaling.followWindow(1600, 0); // 960 of 1520 pixels still on screen 0
    QCOMPARE(changed.count(), 0);
    // From x = 1900 the window has 660 pixels on screen 0 and 860 on screen 1. The change comes
    // when the larger part crosses over, not when the edge does.
    f.scaling.followWindow(1900, 0); // now the larger part lies on screen 1
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.scaling.scalingRate(), 1.25);
    f.scaling.followWindow(2000, 0);
    QCOMPARE(changed.count(), 1);
    // The way back counts as a change again, and the rate returns to that of 96 dpi.
    f.scaling.followWindow(0, 0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.scaling.scalingRate(), 1.0);
}

void tst_ScreenScaling::dpiChangeOnlyCountsForScreenUnderWindow()
{
    Fixture f;
    f.window.move(100, 100);
    f.scaling.takeInitialRate();
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    // The window lies wholly on screen 0, so a change on screen 1 must neither emit nor touch the
    // rate.
    f.screens->changeDpi(1, 144);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.scaling.scalingRate(), 1.0);
    f.screens->changeDpi(0, 120);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.scaling.scalingRate(), 1.25);
}

void tst_ScreenScaling::screenHolding_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("screen");
    QTest::newRow("inside first") << QRect(0, 0, 100, 100) << 0;
    QTest::newRow("inside second") << QRect(2000, 0, 100, 100) << 1;
    // 20 columns lie on the first screen and 80 on the second.
    QTest::newRow("larger part second") << QRect(1900, 0, 100, 100) << 1;
    // 50 columns lie on each screen, and a tie goes to the lower index.
    QTest::newRow("even split takes first") << QRect(1870, 0, 100, 100) << 0;
    // A rectangle that touches no screen gives -1, so callers must handle that before using it as
    // an index.
    QTest::newRow("off every screen") << QRect(-500, -500, 100, 100) << -1;
}

void tst_ScreenScaling::screenHolding()
{
    QFETCH(QRect, rect);
    QFETCH(int, screen);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    QCOMPARE(ScreenScaling::screenHolding(rect, screens), screen);
}

void tst_ScreenScaling::screenCountChangeWatchesScreens()
{
    Fixture f;
    f.screens->dpi = {144, 96};
    // The two screens would give 1.5 and 1.0, so the rate shows which of them was taken.
    f.window.move(-3000, -3000); // off every screen counts as screen 0
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.scalingRate(), 1.5);
    f.scaling.screenCountChange();
    f.scaling.screenCountChange();
    // Each call must reach watchScreens(), even though the number of screens is the same both
    // times.
    QCOMPARE(f.screens->watchCalls, 2);
}

// The fixture holds a QWidget, which needs a QApplication, so the main without a GUI would not do.
QTEST_MAIN(tst_ScreenScaling)
#include "tst_ScreenScaling.moc"
