// Basic value types shared by the whole program.
#pragma once

#include <cstdint>

namespace platform {

// A 16-bit boolean as it crosses event arguments and the support components:
// true is -1 (all bits set), false is 0, and any non-zero value reads as true.
using Bool16 = std::int16_t;
inline constexpr Bool16 kTrue = -1;
inline constexpr Bool16 kFalse = 0;
inline constexpr bool isTrue(Bool16 value) {
    return value != 0;
}

// A 32-bit window handle. 0 names no window.
using Handle = std::int32_t;

}  // namespace platform
