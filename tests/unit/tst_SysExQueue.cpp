#include "midi/SysExQueue.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// A message whose bytes tell its number and its length.
QByteArray numbered(int number, int length)
{
    QByteArray message(length, '\0');
    for (int i = 0; i < length; ++i)
        message[i] = char((number * 31 + i) & 0x7F);
    return message;
}

// A message that carries its own number in its first two bytes; lengths from 2 to 1201.
QByteArray tagged(int number)
{
    QByteArray message = numbered(number, 2 + number % 1200);
    message[0] = char(number >> 7 & 0x7F);
    message[1] = char(number & 0x7F);
    return message;
}

bool push(SysExQueue& queue, const QByteArray& message, std::int64_t arrivedAt = 0)
{
    return queue.push(reinterpret_cast<const unsigned char*>(message.constData()),
                      std::size_t(message.size()), arrivedAt);
}

} // namespace

/// The queue between the MIDI driver's thread and the GUI thread: messages come out whole, in
/// order and with their arrival times, also where they wrap around the ring's end, and what
/// finds no room is counted.
class tst_SysExQueue : public QObject
{
    Q_OBJECT
private slots:
    void messagesComeOutWholeAndInOrder_data();
    void messagesComeOutWholeAndInOrder();
    void fullQueueDropsAndCounts();
    void discardAllEmptiesTheQueue();
    void producerAndConsumerOnTwoThreads();
};

void tst_SysExQueue::messagesComeOutWholeAndInOrder_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("inFlight");

    QTest::newRow("configuration replies, one at a time") << 1008 << 1;
    QTest::newRow("configuration replies, as many as fit") << 1008 << 32;
    // 12 + 13 bytes never divide the ring: every wrap cuts a message at another place.
    QTest::newRow("short messages, lengths cut at the end") << 13 << 700;
    QTest::newRow("empty messages") << 0 << 100;
}

void tst_SysExQueue::messagesComeOutWholeAndInOrder()
{
    QFETCH(int, length);
    QFETCH(int, inFlight);
    SysExQueue queue;
    int pushed = 0;
    int popped = 0;

    // Enough rounds that the positions go around the ring many times.
    const int total =
        4 * int(SysExQueue::kCapacity) / (length + int(SysExQueue::kEntryOverhead)) + inFlight;
    while (popped < total) {
        while (pushed < total && pushed - popped < inFlight) {
            QVERIFY(push(queue, numbered(pushed, length), 1000 * pushed + 7));
            ++pushed;
        }
        QByteArray message;
        std::int64_t arrivedAt = -1;
        QVERIFY(queue.pop(&message, &arrivedAt));
        QCOMPARE(message, numbered(popped, length));
        QCOMPARE(arrivedAt, std::int64_t(1000 * popped + 7));
        ++popped;
    }

    QByteArray none;
    QVERIFY(!queue.pop(&none));
    QCOMPARE(queue.takeDropped(), 0u);
}

void tst_SysExQueue::fullQueueDropsAndCounts()
{
    SysExQueue queue;
    const int length = 1000;
    const int fitting = int(SysExQueue::kCapacity / (length + SysExQueue::kEntryOverhead));
    for (int i = 0; i < fitting; ++i)
        QVERIFY(push(queue, numbered(i, length)));

    // The rest of the ring holds a message only with its length and time in front.
    const int rest =
        int(SysExQueue::kCapacity) - fitting * (length + int(SysExQueue::kEntryOverhead));
    QVERIFY(!push(queue, numbered(fitting, rest - int(SysExQueue::kEntryOverhead) + 1)));
    QVERIFY(!push(queue, QByteArray(int(SysExQueue::kCapacity), '\x01')));
    QCOMPARE(queue.takeDropped(), 2u);
    QCOMPARE(queue.takeDropped(), 0u);
    QVERIFY(push(queue, numbered(fitting, rest - int(SysExQueue::kEntryOverhead))));
    QVERIFY(!push(queue, QByteArray()));
    QCOMPARE(queue.takeDropped(), 1u);

    // What did fit comes out untouched, and the room is there again.
    QByteArray first;
    QVERIFY(queue.pop(&first));
    QCOMPARE(first, numbered(0, length));
    QVERIFY(push(queue, QByteArray(length - int(SysExQueue::kEntryOverhead), '\x02')));
    QCOMPARE(queue.takeDropped(), 0u);
}

void tst_SysExQueue::discardAllEmptiesTheQueue()
{
    SysExQueue queue;
    QVERIFY(push(queue, numbered(1, 1008)));
    QVERIFY(push(queue, numbered(2, 8)));

    queue.discardAll();

    QByteArray message;
    QVERIFY(!queue.pop(&message));
    QVERIFY(push(queue, numbered(3, 8)));
    QVERIFY(queue.pop(&message));
    QCOMPARE(message, numbered(3, 8));
}

void tst_SysExQueue::producerAndConsumerOnTwoThreads()
{
    SysExQueue queue;
    const int total = 16000;
    std::atomic<bool> done{false};

    // As the driver does: push and never wait; what finds no room is lost.
    std::thread producer([&queue, &done] {
        for (int i = 0; i < total; ++i)
            push(queue, tagged(i));
        done = true;
    });
    QList<int> received;
    bool intact = true;
    auto takeAll = [&] {
        QByteArray message;
        while (queue.pop(&message)) {
            const int number =
                message.size() < 2 ? -1 : quint8(message[0]) << 7 | quint8(message[1]);
            intact = intact && number >= 0 && message == tagged(number);
            received << number;
        }
    };
    while (!done)
        takeAll();
    producer.join();
    takeAll();

    QVERIFY(intact);
    QCOMPARE(received.size() + int(queue.takeDropped()), total);
    QVERIFY(received.size() > 0);
    for (int i = 1; i < received.size(); ++i)
        QVERIFY(received.at(i) > received.at(i - 1));
}

QTEST_GUILESS_MAIN(tst_SysExQueue)
#include "tst_SysExQueue.moc"
