#pragma once

// Timing helpers shared by the benchmark programs: best of a few runs, and one report line with
// the figure, its baseline from the same run, and their ratio.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace qv::bench {

inline constexpr int kRuns = 3;

// Best of kRuns runs of `work`, in milliseconds; `prepare` runs untimed before each.
inline double BestMs(const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

inline double BestMs(const std::function<void()>& work) {
    return BestMs([] {}, work);
}

inline void Report(const char* what, double ms, const char* baselineName, double baselineMs) {
    std::printf("%-44s %9.1f ms   %-40s %9.1f ms   ratio %6.2f\n", what, ms, baselineName,
                baselineMs, ms / baselineMs);
}

} // namespace qv::bench
