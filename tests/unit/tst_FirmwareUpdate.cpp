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
};

void tst_FirmwareUpdate::senderStatusGivesOneOutcome_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QVariantList>("outcomes");
    const int establish = YmodemFileTransmit::StatusEstablish;
    const int transmit = YmodemFileTransmit::StatusTransmit;
    QTest::newRow("establish, transmit, finish")
        << QList<int>{establish, transmit, transmit, transmit, YmodemFileTransmit::StatusFinish}
        << QVariantList{true};
    QTest::newRow("abort") << QList<int>{establish, transmit, YmodemFileTransmit::StatusAbort}
                           << QVariantList{false};
    QTest::newRow("timeout") << QList<int>{establish, YmodemFileTransmit::StatusTimeout}
                             << QVariantList{false};
    QTest::newRow("error") << QList<int>{YmodemFileTransmit::StatusError} << QVariantList{false};
    QTest::newRow("unknown value") << QList<int>{42} << QVariantList{false};
    QTest::newRow("still working") << QList<int>{establish, transmit} << QVariantList{};
}

void tst_FirmwareUpdate::senderStatusGivesOneOutcome()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QVariantList, outcomes);
    FirmwareUpdate update;
    QSignalSpy outcome(&update, &FirmwareUpdate::transStatus);
    for (int status : statuses)
        QVERIFY(QMetaObject::invokeMethod(&update, "transmitStatus",
                                          Q_ARG(YmodemFileTransmit::Status, Status(status))));
    QVariantList seen;
    for (const QList<QVariant>& arguments : qAsConst(outcome))
        seen << arguments.at(0);
    QCOMPARE(seen, outcomes);
}

QTEST_GUILESS_MAIN(tst_FirmwareUpdate)
#include "tst_FirmwareUpdate.moc"
