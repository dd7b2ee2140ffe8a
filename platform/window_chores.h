// Window chores the support library performs through the toolkit, for both
// builds: platform/qt/window_chores.cpp and platform/win32/window_chores.cpp.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// Centres the window on the screen that holds it. False for an unknown handle.
bool centerWindow(Handle window);

// Sets the window's icons from the program's icon group of that name. False
// for an unknown handle or icon group.
bool setWindowIconGroup(Handle window, const std::string& groupName);

// Selects the whole text of a text box. False when the handle names none.
bool selectAllText(Handle textBox);

}  // namespace platform
