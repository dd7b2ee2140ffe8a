// What each kind of yield does with a pending repaint, the same for every
// backend: any yield makes it itself; the run's yield leaves it to the pause
// right after it.
#pragma once

#include "platform/application.h"

namespace testing_support {

struct YieldRepaintCase {
    const char* name;
    platform::Repaints repaints;
    int paintsInTheYield;
    int paintsInThePause;
};

inline constexpr YieldRepaintCase kYieldRepaintCases[] = {
    {"any yield", platform::Repaints::now, 1, 0},
    {"the run's yield", platform::Repaints::inThePause, 0, 1},
};

}  // namespace testing_support
