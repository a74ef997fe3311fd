/*
 * Plays sequences of arm() and onConnectionChanged() to UpdateReturnWatch and counts the calls of
 * the function given to its constructor, then checks the log line that a version reply brings.
 */
#include "firmware/UpdateReturnWatch.h"

#include <QtTest>

/// UpdateReturnWatch asks for the firmware version once the controller is back after a
/// successful update, whichever of the two the window hears of first.
class tst_UpdateReturnWatch : public QObject
{
    Q_OBJECT
private slots:
    void asksForTheVersionOnceTheControllerIsBack_data();
    void asksForTheVersionOnceTheControllerIsBack();
    void logsTheVersionOfTheReply();
};

void tst_UpdateReturnWatch::asksForTheVersionOnceTheControllerIsBack_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("requests");
    QTest::newRow("back after the success") << QStringList{"leave", "success", "arrive"} << 1;
    QTest::newRow("back before the success") << QStringList{"leave", "arrive", "success"} << 1;
    // An arrival counts only while it lasts: the second "leave" cancels it, so the success finds
    // no controller to ask.
    QTest::newRow("gone again before the success")
        << QStringList{"leave", "arrive", "leave", "success"} << 0;
    QTest::newRow("no update") << QStringList{"leave", "arrive"} << 0;
}

void tst_UpdateReturnWatch::asksForTheVersionOnceTheControllerIsBack()
{
    QFETCH(QStringList, events);
    QFETCH(int, requests);
    int asked = 0;
    UpdateReturnWatch watch([&asked] { ++asked; });
    for (const QString& event : events) {
        // "success" maps to arm(); of the other two, "arrive" reports true and "leave" false.
        if (event == "success")
            watch.arm();
        else
            watch.onConnectionChanged(event == "arrive");
    }
    QCOMPARE(asked, requests);
}

void tst_UpdateReturnWatch::logsTheVersionOfTheReply()
{
    UpdateReturnWatch watch([] {});
    watch.onConnectionChanged(true);
    watch.arm();
    // Has to be announced before the reply is fed in; the test fails if this exact message never
    // comes.
    QTest::ignoreMessage(
        QtInfoMsg, "firmware update: the controller is back in normal mode with firmware 4.0.2");
    watch.onMessage(QByteArray::fromHex("f004000000040002f7"));
}

QTEST_GUILESS_MAIN(tst_UpdateReturnWatch)
#include "tst_UpdateReturnWatch.moc"
