// Qt keys as 16-bit virtual key codes and shift states.
#pragma once

#include <Qt>
#include <cstdint>

namespace platform::qt {

// The virtual key code of a Qt key, 0 for a key that has none.
std::int16_t virtualKeyCode(int qtKey);
// 1 Shift, 2 Ctrl, 4 Alt, added.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

}  // namespace platform::qt
