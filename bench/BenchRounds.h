#pragma once

// What the benchmarks share: the median of a series, a pause that keeps the event loop
// running, and configuration round trips timed until the model has taken the reply.

#include "model/DataManagement.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace Bench {

inline double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

/// Waits `ms` with the event loop running, so that what arrives meanwhile is handled.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Milliseconds from `ask()` to the end of `data`'s s_updateDate; negative on time-out.
template <typename Ask> double roundTrip(DataManagement* data, Ask ask, int timeoutMs)
{
    QEventLoop loop;
    bool updated = false;
    const auto connection = QObject::connect(data, &DataManagement::s_updateDate, &loop, [&] {
        updated = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    ask();
    if (!updated)
        loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    return updated ? ms : -1.0;
}

struct Rounds
{
    int warmUp = 3;
    int measured = 30;
    int timeoutMs = 10000;
};

/// The measured round trips after the warm-up ones; empty, with a line naming `what`, when
/// one of them is not answered.
template <typename Ask>
QVector<double> measureRounds(const char* what, DataManagement* data, Ask ask, Rounds rounds)
{
    QVector<double> times;
    for (int i = 0; i < rounds.warmUp + rounds.measured; ++i) {
        const double ms = roundTrip(data, ask, rounds.timeoutMs);
        if (ms < 0) {
            std::fprintf(stderr, "%s: round %d was not answered\n", what, i);
            return {};
        }
        if (i >= rounds.warmUp)
            times << ms;
    }
    return times;
}

} // namespace Bench
