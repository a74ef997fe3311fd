/*
 * Feeds the serial sender's statuses into FirmwareUpdate and spies on what it emits. One test
 * calls the status slot directly with whole sequences from a table; the other emits the sender's
 * own signals, so it also covers the connection between the two objects. Neither test runs an
 * event loop before it compares, so each status and progress value must be handled within the
 * call.
 */
#include "firmware/FirmwareUpdate.h"

#include <QtTest>

using Status = YmodemFileTransmit::Status;
Q_DECLARE_METATYPE(QList<int>)

/// FirmwareUpdate turns the serial sender's detailed status into one outcome.
class tst_FirmwareUpdate : public QObject
{
    Q_OBJECT
private slots:
    void senderStatusGivesOneOutcome_data();
    void senderStatusGivesOneOutcome();
    void serialSenderIsRelayed();
};

void tst_FirmwareUpdate::senderStatusGivesOneOutcome_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QVariantList>("outcomes");
    const int establish = YmodemFileTransmit::StatusEstablish;
    const int transmit = YmodemFileTransmit::StatusTransmit;
    // The three transmit statuses must add nothing to the expected list: the single true belongs
    // to the finish.
    QTest::newRow("establish, transmit, finish")
        << QList<int>{establish, transmit, transmit, transmit, YmodemFileTransmit::StatusFinish}
        << QVariantList{true};
    QTest::newRow("abort") << QList<int>{establish, transmit, YmodemFileTransmit::StatusAbort}
                           << QVariantList{false};
    QTest::newRow("timeout") << QList<int>{establish, YmodemFileTransmit::StatusTimeout}
                             << QVariantList{false};
    // No establish comes first here, so a failure must count even before the transfer has begun.
    QTest::newRow("error") << QList<int>{YmodemFileTransmit::StatusError} << QVariantList{false};
    // The enumerators need three bits, so the type also holds 6 and 7, which none names: a
    // value past them would be undefined behaviour, not a status the sender could send.
    QTest::newRow("unnamed value")
        << QList<int>{YmodemFileTransmit::StatusError + 1} << QVariantList{false};
    // The empty list states that no outcome may be emitted while the sender is at work.
    QTest::newRow("still working") << QList<int>{establish, transmit} << QVariantList{};
}

void tst_FirmwareUpdate::senderStatusGivesOneOutcome()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QVariantList, outcomes);
    FirmwareUpdate update;
    QSignalSpy outcome(&update, &FirmwareUpdate::transStatus);
    // The slot is called by name through the meta-object, so a renamed slot or changed argument
    // type fails here at run time, not at build time.
    for (int status : statuses)
        QVERIFY(QMetaObject::invokeMethod(&update, "transmitStatus",
                                          Q_ARG(YmodemFileTransmit::Status, Status(status))));
    QVariantList seen;
    for (const QList<QVariant>& arguments : qAsConst(outcome))
        seen << arguments.at(0);
    // Comparing whole lists checks the number of outcomes as well as their values.
    QCOMPARE(seen, outcomes);
}

void tst_FirmwareUpdate::serialSenderIsRelayed()
{
    FirmwareUpdate update;
    YmodemFileTransmit* sender = update.fileTransmit();
    // Stops the test before a null sender is used below.
    QVERIFY(sender);
    QSignalSpy progress(&update, &FirmwareUpdate::transmitProgress);
    QSignalSpy outcome(&update, &FirmwareUpdate::transStatus);
    emit sender->transmitStatus(YmodemFileTransmit::StatusEstablish);
    // Progress and transmit statuses alternate as in a running transfer. The three statuses must
    // not add to the outcome count, which stays at one.
    for (int value : {0, 37, 100}) {
        emit sender->transmitProgress(value);
        emit sender->transmitStatus(YmodemFileTransmit::StatusTransmit);
    }
    emit sender->transmitStatus(YmodemFileTransmit::StatusFinish);
    QList<int> relayed;
    for (const QList<QVariant>& arguments : qAsConst(progress))
        relayed << arguments.at(0).toInt();
    QCOMPARE(relayed, (QList<int>{0, 37, 100}));
    QCOMPARE(outcome.count(), 1);
    QCOMPARE(outcome.at(0).at(0).toBool(), true);
}

QTEST_GUILESS_MAIN(tst_FirmwareUpdate)
#include "tst_FirmwareUpdate.moc"
