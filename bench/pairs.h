// What the pair benchmarks share: a timer, and pairs of two timed ways of
// doing one thing whose order flips every pair.
#pragma once

#include <chrono>
#include <functional>

namespace bench {

inline double millisecondsOf(const std::function<void()>& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Times ours and theirs (each a function giving its time in ms) once each,
// ours first in even pairs and second in odd ones; hands both times on.
inline void timePairs(int pairs, const std::function<double()>& ours,
                      const std::function<double()>& theirs,
                      const std::function<void(double ours, double theirs)>& report) {
    for (int pair = 0; pair < pairs; ++pair) {
        double oursMs = 0, theirsMs = 0;
        if (pair % 2 == 0) {
            oursMs = ours();
            theirsMs = theirs();
        } else {
            theirsMs = theirs();
            oursMs = ours();
        }
        report(oursMs, theirsMs);
    }
}

}  // namespace bench
