/*
 * Translates Qt's key and modifier values to 16-bit codes: ranges by arithmetic, the other named
 * keys by table, modifiers by setting one bit each.
 */
#include "platform/qt/key_codes.h"

#include <utility>

#include "platform/form.h"

namespace platform::qt {

std::int16_t virtualKeyCode(int qtKey) {
    // Qt numbers F1 to F24 consecutively, so F5 gives kKeyF1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::int16_t>(kKeyF1 + (qtKey - Qt::Key_F1));
    // Qt's values for letters and digits are their ASCII codes: Key_A is already 65.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::int16_t>(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::int16_t>(qtKey);
    // Tab and Backtab share 9, so only the shift state tells them apart.
    static const std::pair<int, std::int16_t> named[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},    {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},      {Qt::Key_Home, 36},  {Qt::Key_Left, 37},    {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},  {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
    };
    for (const auto& [key, code] : named)
        if (key == qtKey) return code;
    return 0;
}

// Ctrl with Shift gives 2 + 1 = 3.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers) {
    std::int16_t state = 0;
    if (modifiers & Qt::ShiftModifier) state |= kShiftMask;
    if (modifiers & Qt::ControlModifier) state |= kCtrlMask;
    if (modifiers & Qt::AltModifier) state |= kAltMask;
    return state;
}

}  // namespace platform::qt
