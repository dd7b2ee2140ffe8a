// The program's icon groups.
#pragma once

#include <QIcon>
#include <string>

namespace platform::qt {

// The icon group of that name, built on first use and shared; a null icon
// for an unknown name.
QIcon iconGroup(const std::string& name);

}  // namespace platform::qt
