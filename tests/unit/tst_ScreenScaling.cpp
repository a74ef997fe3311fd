#include "app/ScreenInfo.h"
#include "app/ScreenScaling.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

// Two screens side by side unless a test says otherwise; dots per inch set per test.
class FakeScreenInfo : public ScreenInfo
{
public:
    QList<QRect> geometries{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    QList<qreal> dpi{96, 96};
    qreal primaryRatio = 1.0;
    int watchCalls = 0;

    QList<QRect> screenGeometries() const override { return geometries; }
    qreal logicalDotsPerInch(int screen) const override { return dpi.value(screen, 96); }
    qreal primaryDevicePixelRatio() const override { return primaryRatio; }
    qreal primaryLogicalDotsPerInch() const override { return dpi.value(0, 96); }
    void watchScreens() override { ++watchCalls; }

    void changeDpi(int screen, qreal value)
    {
        dpi[screen] = value;
        emit logicalDotsPerInchChanged(screen, value);
    }
};

struct Fixture
{
    QWidget window;
    FakeScreenInfo* screens = new FakeScreenInfo;
    ScreenScaling scaling{&window, screens};

    Fixture() { window.resize(1520, 780); }
};

} // namespace

class tst_ScreenScaling : public QObject
{
    Q_OBJECT
private slots:
    void initialRateFollowsScreenUnderWindow_data();
    void initialRateFollowsScreenUnderWindow();
    void scaleFactorIncludesPixelRatio_data();
    void scaleFactorIncludesPixelRatio();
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
    QTest::newRow("96") << qreal(96) << 1.0;
    QTest::newRow("120") << qreal(120) << 1.25;
    QTest::newRow("144") << qreal(144) << 1.5;
}

void tst_ScreenScaling::initialRateFollowsScreenUnderWindow()
{
    QFETCH(qreal, dpi);
    QFETCH(double, rate);
    Fixture f;
    f.screens->dpi = {72, dpi};
    f.window.move(2000, 100); // wholly on the second screen
    QCOMPARE(f.scaling.scalingRate(), 1.0);
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.scalingRate(), rate);
}

void tst_ScreenScaling::scaleFactorIncludesPixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<double>("factor");
    QTest::newRow("plain") << qreal(1) << qreal(96) << 1.0;
    QTest::newRow("ratio 2") << qreal(2) << qreal(96) << 2.0;
    QTest::newRow("120 dpi") << qreal(1) << qreal(120) << 1.25;
    QTest::newRow("ratio 2, 144 dpi") << qreal(2) << qreal(144) << 3.0;
}

void tst_ScreenScaling::scaleFactorIncludesPixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(qreal, dpi);
    QFETCH(double, factor);
    Fixture f;
    f.screens->primaryRatio = ratio;
    f.screens->dpi = {dpi, 96};
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.screenScaleFactor(), factor);
    QCOMPARE(f.scaling.scalingRate(), dpi / 96.0); // the pixel ratio never enters the rate
}

void tst_ScreenScaling::firstMoveNeverEmits()
{
    Fixture f;
    f.screens->dpi = {96, 144};
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    f.scaling.followWindow(2000, 0); // lands on another screen than at start
    QCOMPARE(f.window.pos(), QPoint(2000, 0));
    QCOMPARE(changed.count(), 0);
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
    QCOMPARE(f.window.pos(), QPoint(300, 200));
}

void tst_ScreenScaling::moveToOtherScreenEmitsOnceWithItsRate()
{
    Fixture f;
    f.screens->dpi = {96, 120};
    QSignalSpy changed(&f.scaling, &ScreenScaling::screenChanged);
    f.scaling.followWindow(0, 0);
    f.scaling.followWindow(1000, 0); // 920 of 1520 pixels still on screen 0
    QCOMPARE(changed.count(), 0);
    f.scaling.followWindow(1200, 0); // now the larger part lies on screen 1
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.scaling.scalingRate(), 1.25);
    f.scaling.followWindow(1300, 0);
    QCOMPARE(changed.count(), 1);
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
    QTest::newRow("larger part second") << QRect(1900, 0, 100, 100) << 1;
    QTest::newRow("even split takes first") << QRect(1870, 0, 100, 100) << 0;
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
    f.window.move(-3000, -3000); // off every screen counts as screen 0
    f.scaling.takeInitialRate();
    QCOMPARE(f.scaling.scalingRate(), 1.5);
    f.scaling.screenCountChange();
    f.scaling.screenCountChange();
    QCOMPARE(f.screens->watchCalls, 2);
}

QTEST_MAIN(tst_ScreenScaling)
#include "tst_ScreenScaling.moc"
