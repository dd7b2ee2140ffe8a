// The Linux build's command line: --help and --version, which need no
// display, and Qt's own options, which pass on to Qt. The program itself
// takes no arguments.
#pragma once

#include <optional>

namespace platform::qt {

// Reads the command line before any window system is opened. Returns the
// exit status when the process must end here: 0 after the help or the
// version, 2 after a wrong option, 1 when there is no display to show the
// program on. Returns nothing when the program may start.
std::optional<int> handleCommandLine(int argc, char** argv);

}  // namespace platform::qt
