#pragma once

// What every benchmark reports beside its time: how it compares with its
// floor measured in the same run (the counters ratio, goal and meets_goal);
// the backtest's hands per second; and the process's peak memory
// (PeakMemory.h).

#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double secondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The floor of a benchmark that reads a big file: the seconds a bare read of
// its bytes takes.
inline double bareReadSeconds(const QString &path)
{
    const auto start = BenchClock::now();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        benchmark::DoNotOptimize(file.readAll().size());
    return secondsSince(start);
}

// `ratio` compared with `goal`: met when the ratio is at most the goal, or,
// for a speed-up, at least the goal.
enum class Better { Lower, Higher };
inline void reportGoal(benchmark::State &state, double ratio, double goal, Better better, bool alsoMet = true)
{
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    const bool met = better == Better::Lower ? ratio <= goal : ratio >= goal;
    state.counters["meets_goal"] = met && alsoMet ? 1 : 0;
}

// Peak memory against its floor (both in KiB, 0 where the system does not
// say): the counters peak_kib and floor_peak_kib beside the goal's; not met
// without a floor.
inline void reportMemoryGoal(benchmark::State &state, long peak, long floor, double goal)
{
    state.counters["peak_kib"] = double(peak);
    state.counters["floor_peak_kib"] = double(floor);
    reportGoal(state, floor > 0 ? double(peak) / double(floor) : 0, goal, Better::Lower, floor > 0);
}

// Hands per second against the floor's in the same run: the counters
// hands_per_second and floor_hands_per_second, their ratio against `goal`,
// and whether the rate reaches `target` hands per second (target_hands_per_second,
// meets_target).
inline void reportHandsPerSecond(benchmark::State &state, qint64 hands, double seconds, double floorHands,
                                 double floorSeconds, double goal, double target)
{
    const double rate = double(hands) / seconds;
    const double floor = floorHands / floorSeconds;
    state.counters["hands_per_second"] = rate;
    state.counters["floor_hands_per_second"] = floor;
    reportGoal(state, rate / floor, goal, Better::Higher);
    state.counters["target_hands_per_second"] = target;
    state.counters["meets_target"] = rate >= target;
    state.SetItemsProcessed(hands);
}
