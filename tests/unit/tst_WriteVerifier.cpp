/*
 * Drives WriteVerifier by hand, with no controller: expect() hands it the image that was written,
 * takeReadBack() or refuseReadBack() plays the answer, and signal spies count what it reports.
 * expect() has to come first, since a read-back is compared just while the verifier waits for one.
 * Equal images end the wait at once, a first difference asks for another read, and a second one is
 * reported as a mismatch. Each test starts from the same default image in m_sent and builds its
 * own verifier, so no wait carries over.
 */
#include "midi/WriteVerifier.h"
#include "model/ConfigImageLayout.h"
#include "model/DataManagement.h"

#include <QSignalSpy>
#include <QtTest>

using Layout = ConfigImageLayout;

/// The comparison of a write with its read-back: what counts as the same, how differences
/// are named, and the report when no read-back comes.
class tst_WriteVerifier : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sameReadBackIsVerified();
    void knobHeldAsChannelPressureIsAMismatch();
    void differencesAreNamedWithBothValues();
    void differenceIsReadAgainBeforeItIsReported_data();
    void differenceIsReadAgainBeforeItIsReported();
    void invalidReadBackIsNoAnswer();
    void listingStopsAfterTwentyAndCountsTheRest_data();
    void listingStopsAfterTwentyAndCountsTheRest();
    void noReadBackIsReported();
    void readBackWithoutAWriteIsIgnored();

private:
    // Default configuration image, rebuilt before each test; tests that need a difference alter
    // copies of it.
    QByteArray m_sent;
};

// Qt Test calls this before each test function and each data row, so a row starts with fresh
// bytes.
void tst_WriteVerifier::init()
{
    DataManagement data;
    data.initDefaultData();
    m_sent = data.imageData();
}

void tst_WriteVerifier::sameReadBackIsVerified()
{
    WriteVerifier verifier;
    QSignalSpy verified(&verifier, &WriteVerifier::verified);
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.expect(m_sent);
    QVERIFY(verifier.isWaiting());
    verifier.takeReadBack(m_sent);
    QCOMPARE(verified.count(), 1);
    QCOMPARE(mismatch.count(), 0);
    QVERIFY(!verifier.isWaiting());
}

// Knobs store what the editor shows: pitch bend sent as 2 and held as 1 (channel pressure)
// did not stick, though both were once shown as one choice.
void tst_WriteVerifier::knobHeldAsChannelPressureIsAMismatch()
{
    QByteArray sent = m_sent;
    QByteArray held = m_sent;
    sent[Layout::knobRecord(3) + Layout::TypeByte] = 2;
    held[Layout::knobRecord(3) + Layout::TypeByte] = 1;
    WriteVerifier verifier;
    QSignalSpy verified(&verifier, &WriteVerifier::verified);
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.expect(sent);
    verifier.takeReadBack(held);
    if (verifier.isWaiting()) // a difference is read once more before it counts
        verifier.takeReadBack(held);
    QCOMPARE(verified.count(), 0);
    QCOMPARE(mismatch.count(), 1);
}

void tst_WriteVerifier::differencesAreNamedWithBothValues()
{
    // Both images set the same two bytes explicitly, so the differences don't depend on the
    // default values and no third line can appear.
    QByteArray held = m_sent;
    held[Layout::padRecord(20) + Layout::DataByte] = 62;
    held[Layout::knobRecord(0) + Layout::TypeByte] = 0;
    QByteArray sent = m_sent;
    sent[Layout::padRecord(20) + Layout::DataByte] = 60;
    sent[Layout::knobRecord(0) + Layout::TypeByte] = 1;
    WriteVerifier verifier;
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.expect(sent);
    verifier.takeReadBack(held);
    verifier.takeReadBack(held);
    QCOMPARE(mismatch.count(), 1);
    const QStringList lines = mismatch.at(0).at(0).toStringList();
    QCOMPARE(lines.size(), 2);
    // Record 20 counts from zero: the 16 pads of bank A come first, 20 - 16 = 4, and pads are
    // named from one, which gives pad 5 of bank B.
    QCOMPARE(lines.at(0), QStringLiteral("bank B / pad 5 / note: sent 60, controller holds 62"));
    // Just the ending is checked, so the wording for a knob's place may change without breaking
    // this test.
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(": sent 1, controller holds 0")),
             qPrintable(lines.at(1)));
}

void tst_WriteVerifier::differenceIsReadAgainBeforeItIsReported_data()
{
    QTest::addColumn<bool>("secondReadDiffers");
    QTest::newRow("another program's answer was taken first") << false;
    QTest::newRow("the controller holds another value") << true;
}

// Another program's answer may be taken for the read-back: a difference is only reported when
// the second read shows it too.
void tst_WriteVerifier::differenceIsReadAgainBeforeItIsReported()
{
    QFETCH(bool, secondReadDiffers);
    QByteArray held = m_sent;
    held[Layout::padRecord(20) + Layout::DataByte] = 18;
    WriteVerifier verifier;
    QSignalSpy readAgain(&verifier, &WriteVerifier::readAgain);
    QSignalSpy verified(&verifier, &WriteVerifier::verified);
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.expect(m_sent);

    verifier.takeReadBack(held);
    QCOMPARE(readAgain.count(), 1);
    // Counts can't be negative, so a sum of 0 proves that neither signal came.
    QCOMPARE(verified.count() + mismatch.count(), 0);
    QVERIFY(verifier.isWaiting());

    verifier.takeReadBack(secondReadDiffers ? held : m_sent);
    // Still 1: the second read settles the result either way and asks for no third.
    QCOMPARE(readAgain.count(), 1);
    QCOMPARE(mismatch.count(), secondReadDiffers ? 1 : 0);
    QCOMPARE(verified.count(), secondReadDiffers ? 0 : 1);
    QVERIFY(!verifier.isWaiting());

    // The next write starts with a first read again.
    verifier.expect(m_sent);
    verifier.takeReadBack(held);
    // The spy kept its count from the first write, so 2 means one new request. A verifier that
    // remembered the earlier difference would report a mismatch here and leave the count at 1.
    QCOMPARE(readAgain.count(), 2);
}

void tst_WriteVerifier::invalidReadBackIsNoAnswer()
{
    WriteVerifier verifier;
    QSignalSpy noAnswer(&verifier, &WriteVerifier::noAnswer);
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.expect(m_sent);
    // A refusal ends the wait through noAnswer, with no bytes to compare; the text carries the
    // reason.
    verifier.refuseReadBack(QStringLiteral("holds 101 bytes, not 1008"));
    QCOMPARE(noAnswer.count(), 1);
    QCOMPARE(mismatch.count(), 0);
    QVERIFY(!verifier.isWaiting());
}

void tst_WriteVerifier::listingStopsAfterTwentyAndCountsTheRest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shownLines");
    QTest::addColumn<QString>("last");
    QTest::newRow("one") << 1 << 1 << "line 1";
    QTest::newRow("twenty") << 20 << 20 << "line 20";
    // 20 lines plus the closing one make 21, the same size as for sixty lines, where 60 - 20 = 40
    // are left over.
    QTest::newRow("twenty-one") << 21 << 21 << "and 1 more";
    QTest::newRow("sixty") << 60 << 21 << "and 40 more";
}

void tst_WriteVerifier::listingStopsAfterTwentyAndCountsTheRest()
{
    QFETCH(int, count);
    QFETCH(int, shownLines);
    QFETCH(QString, last);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QStringList shown = WriteVerifier::listing(lines).split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), shownLines);
    QCOMPARE(shown.first(), QStringLiteral("line 1"));
    QCOMPARE(shown.last(), last);
}

void tst_WriteVerifier::noReadBackIsReported()
{
    WriteVerifier verifier;
    QSignalSpy noAnswer(&verifier, &WriteVerifier::noAnswer);
    verifier.expect(m_sent);
    // wait() runs the event loop, so the verifier's own timeout can fire; the extra 2000 ms leave
    // room for a slow machine.
    QVERIFY(noAnswer.wait(WriteVerifier::kAnswerTimeoutMs + 2000));
    // A read-back that comes later is no longer compared.
    QSignalSpy verified(&verifier, &WriteVerifier::verified);
    // m_sent equals the expected image, so verified would be emitted here if the verifier were
    // still waiting.
    verifier.takeReadBack(m_sent);
    QCOMPARE(verified.count(), 0);
}

void tst_WriteVerifier::readBackWithoutAWriteIsIgnored()
{
    WriteVerifier verifier;
    QSignalSpy verified(&verifier, &WriteVerifier::verified);
    QSignalSpy mismatch(&verifier, &WriteVerifier::mismatch);
    verifier.takeReadBack(m_sent);
    QCOMPARE(verified.count() + mismatch.count(), 0);
}

QTEST_GUILESS_MAIN(tst_WriteVerifier)
#include "tst_WriteVerifier.moc"
