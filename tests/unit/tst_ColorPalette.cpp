// The colour wheel: its geometry, where hues lie, and what a pick inside or outside the disc
// does.

#include "ui/ColorPalette.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Paints the wheel once, as the scene graph would, so that it has an image to pick from.
std::unique_ptr<ColorPalette> paintedPalette(const QSize& size)
{
    auto palette = std::make_unique<ColorPalette>();
    palette->setSize(size);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // Declared after the canvas, so the painter is destroyed first and never outlives the image it
    // paints on.
    QPainter painter(&canvas);
    palette->paint(&painter);
    return palette;
}

// Returns an invalid QColor unless the move emitted exactly one signal, so silence and a double
// emission both fail in the caller. The spy is created here, which keeps earlier picks out of the
// count.
QColor pickedColor(ColorPalette& palette, int x, int y)
{
    QSignalSpy picked(&palette, &ColorPalette::colorChang);
    palette.mouseMove(x, y);
    if (picked.count() != 1)
        return QColor();
    return QColor(picked.at(0).at(0).toString());
}

// A wheel on screen: it counts its paints, so a test sees whether a pick asked for one.
class CountingPalette : public ColorPalette
{
public:
    void paint(QPainter* painter) override
    {
        // Counts the call and then lets the base class draw, so the wheel still gets the image
        // that picks read from.
        ++paints;
        ColorPalette::paint(painter);
    }
    int paints = 0;
};

} // namespace

// Most cases paint into a QImage by hand and need no window. The last two put the wheel in a
// QQuickWindow, because a repaint request only leads to a paint call when a scene graph is there
// to serve it.
class tst_ColorPalette : public QObject
{
    Q_OBJECT
private slots:
    void geometryFollowsItemSize_data();
    void geometryFollowsItemSize();
    void hueFollowsAngleCounterClockwise_data();
    void hueFollowsAngleCounterClockwise();
    void pickInsideEmitsLowerCaseColourText();
    void rimBelongsToTheDisc_data();
    void rimBelongsToTheDisc();
    void pickOnPreviousMarkerFindsTheWheel();
    void pickBeforeFirstPaintEmitsNothing();
    void pickOutsideMovesMarkerOnly();
    void pickInsideAndClearRepaint();
};

// The expected radius is half the shorter side, rounded down, less 5: 301 / 2 = 150, giving 145,
// the same as for 300. The disc is centred along the longer side: (400 - 290) / 2 = 55.
// QRect::center() rounds down too, so a disc covering 5 to 294 has its centre at 149, not 150.
void tst_ColorPalette::geometryFollowsItemSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QRect>("disc");
    QTest::addColumn<QPoint>("centre");
    QTest::newRow("dialog's 300 x 300")
        << QSize(300, 300) << 145 << QRect(5, 5, 290, 290) << QPoint(149, 149);
    QTest::newRow("scaled 1.5") << QSize(450, 450) << 220 << QRect(5, 5, 440, 440)
                                << QPoint(224, 224);
    QTest::newRow("wider than high")
        << QSize(400, 300) << 145 << QRect(55, 5, 290, 290) << QPoint(199, 149);
    QTest::newRow("odd size") << QSize(301, 301) << 145 << QRect(5, 5, 290, 290)
                              << QPoint(149, 149);
}

void tst_ColorPalette::geometryFollowsItemSize()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    QFETCH(QRect, disc);
    QFETCH(QPoint, centre);
    const auto palette = paintedPalette(size);
    QCOMPARE(palette->radius(), radius);
    QCOMPARE(palette->discRect(), disc);
    QCOMPARE(palette->discRect().center(), centre);
}

void tst_ColorPalette::hueFollowsAngleCounterClockwise_data()
{
    // Points 100 pixels from the centre (149, 149) of the 300 x 300 wheel, at the angle of
    // each primary and secondary hue, counted counter-clockwise from 3 o'clock.
    QTest::addColumn<QPoint>("point");
    // Since y grows downwards, a counter-clockwise angle lowers it: yellow at 60 degrees is x =
    // 149 + 50 = 199 and y = 149 - 86.6, rounded to 62. Blue at 240 degrees is x = 149 - 50 = 99
    // and y = 149 + 86.6, rounded to 236.
    QTest::addColumn<QColor>("hue");
    QTest::newRow("red at 0 degrees, (249, 149)") << QPoint(249, 149) << QColor(Qt::red);
    QTest::newRow("yellow at 60") << QPoint(199, 62) << QColor(Qt::yellow);
    QTest::newRow("green at 120") << QPoint(99, 62) << QColor(Qt::green);
    QTest::newRow("cyan at 180") << QPoint(49, 149) << QColor(Qt::cyan);
    QTest::newRow("blue at 240") << QPoint(99, 236) << QColor(Qt::blue);
    QTest::newRow("magenta at 300") << QPoint(199, 236) << QColor(Qt::magenta);
}

void tst_ColorPalette::hueFollowsAngleCounterClockwise()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, hue);
    const auto palette = paintedPalette(QSize(300, 300));
    const QColor picked = pickedColor(*palette, point.x(), point.y());
    QVERIFY2(picked.isValid(), "no colour emitted");
    // The points are rounded to whole pixels, so an exact match can't be expected. One degree of
    // hue shifts a channel by 255 / 60 = 4.25 levels, so 12 allows a little under three degrees.
    // It also demands nearly full saturation 100 pixels out, as a paler hue would lift the low
    // channels.
    const int tolerance = 12;
    QVERIFY2(qAbs(picked.red() - hue.red()) <= tolerance &&
                 qAbs(picked.green() - hue.green()) <= tolerance &&
                 qAbs(picked.blue() - hue.blue()) <= tolerance,
             qPrintable(picked.name()));
    QCOMPARE(picked.alpha(), 255);
}

void tst_ColorPalette::pickInsideEmitsLowerCaseColourText()
{
    const auto palette = paintedPalette(QSize(300, 300));
    QSignalSpy picked(palette.get(), &ColorPalette::colorChang);
    palette->mouseMove(99, 236);
    QCOMPARE(picked.count(), 1);
    const QString text = picked.at(0).at(0).toString();
    // The anchors and the count of six also reject upper-case digits and the eight-digit form that
    // carries alpha.
    QVERIFY2(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(text).hasMatch(),
             qPrintable(text));
    QCOMPARE(palette->markerPoint(), QPoint(99, 236));
}

void tst_ColorPalette::rimBelongsToTheDisc_data()
{
    // Distances are taken from the centre (149, 149) and a distance equal to the radius of 145
    // still counts: 294 - 149 = 145 emits, 295 - 149 = 146 does not. The top rim point y = 4 lies
    // one pixel above discRect(), which starts at 5, so the test has to be by distance and not by
    // rectangle.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("emits");
    QTest::newRow("distance 145, right rim") << QPoint(294, 149) << true;
    QTest::newRow("distance 145, top rim") << QPoint(149, 4) << true;
    QTest::newRow("distance 146") << QPoint(295, 149) << false;
    QTest::newRow("corner (0, 0)") << QPoint(0, 0) << false;
}

void tst_ColorPalette::rimBelongsToTheDisc()
{
    QFETCH(QPoint, point);
    QFETCH(bool, emits);
    const auto palette = paintedPalette(QSize(300, 300));
    QSignalSpy picked(palette.get(), &ColorPalette::colorChang);
    palette->mouseMove(point.x(), point.y());
    QCOMPARE(picked.count(), emits ? 1 : 0);
}

void tst_ColorPalette::pickOnPreviousMarkerFindsTheWheel()
{
    // A slow drag lands on the arms of the marker painted at the previous point; the
    // colour there is the wheel's, not the marker's white.
    CountingPalette palette;
    palette.setSize(QSizeF(300, 300));
    QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    palette.paint(&painter);
    palette.mouseMove(249, 149);
    palette.paint(&painter);
    // Makes sure the marker really covers this pixel, 8 to the right of the marked point;
    // otherwise the pick below would prove nothing.
    QCOMPARE(canvas.pixelColor(257, 149).name(), QStringLiteral("#ffffff")); // the arm
    const QColor picked = pickedColor(palette, 257, 149);
    // The point lies at 0 degrees, so the wheel's own colour is red, while the white arm would
    // fail on green and blue.
    QVERIFY2(picked.red() >= 245 && picked.green() <= 20 && picked.blue() <= 20,
             qPrintable(picked.name()));
}

void tst_ColorPalette::pickBeforeFirstPaintEmitsNothing()
{
    ColorPalette palette;
    palette.setSize(QSizeF(300, 300));
    QSignalSpy picked(&palette, &ColorPalette::colorChang);
    // Both points must stay silent: the corner lies outside the disc, but the centre would emit
    // once a paint had made the image.
    palette.mouseMove(0, 0);
    palette.mouseMove(149, 149);
    QCOMPARE(picked.count(), 0);
}

void tst_ColorPalette::pickOutsideMovesMarkerOnly()
{
    QQuickWindow window;
    window.resize(300, 300);
    // An item's visual parent does not own it; it goes before the window does.
    auto palette = std::make_unique<CountingPalette>();
    palette->setSize(QSizeF(300, 300));
    palette->setParentItem(window.contentItem());
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(palette->paints >= 1);
    // Gives late start-up frames time to arrive before the spy is cleared, so that they aren't
    // taken for a repaint caused by the pick.
    QTest::qWait(50);
    frames.clear();
    const int paintsBefore = palette->paints;

    QSignalSpy picked(palette.get(), &ColorPalette::colorChang);
    // One pixel beyond the top rim: 149 - 3 = 146. The marker still moves there, but no colour is
    // emitted.
    palette->mouseMove(149, 3);
    QCOMPARE(palette->markerPoint(), QPoint(149, 3));
    QCOMPARE(picked.count(), 0);
    // wait() returns false when no frame comes within 300 ms, so a passing run always spends that
    // time here. The paint count is compared only afterwards, when a requested repaint would have
    // happened.
    QVERIFY(!frames.wait(300));
    QCOMPARE(palette->paints, paintsBefore);
}

void tst_ColorPalette::pickInsideAndClearRepaint()
{
    QQuickWindow window;
    window.resize(300, 300);
    // An item's visual parent does not own it; it goes before the window does.
    auto palette = std::make_unique<CountingPalette>();
    palette->setSize(QSizeF(300, 300));
    palette->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(palette->paints >= 1);

    // Painting follows the request later, so the count is noted before the move and polled after
    // it.
    int paints = palette->paints;
    palette->mouseMove(249, 149);
    QTRY_VERIFY(palette->paints > paints);

    // Noted afresh, so the paint caused by the pick can't pass for the one clearPoint() must
    // request.
    paints = palette->paints;
    palette->clearPoint();
    QCOMPARE(palette->markerPoint(), QPoint(0, 0));
    QTRY_VERIFY(palette->paints > paints);
}

QTEST_MAIN(tst_ColorPalette)
#include "tst_ColorPalette.moc"
