// The process: its registration and the debugger test.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

namespace {

// An empty path means neither variable gives a base. A relative value is passed over, so the
// result never depends on the current folder. With only HOME=/home/u set, it is
// /home/u/.local/state/Kestov/Vestrel.
std::filesystem::path stateFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome && *stateHome == '/')
        return std::filesystem::path(stateHome) / "Kestov" / "Vestrel";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return std::filesystem::path(home) / ".local" / "state" / "Kestov" / "Vestrel";
}

}  // namespace

Status ksRegisterAppPath(std::int32_t* result) {
    char executable[PATH_MAX];
    // readlink writes no terminator, so the text is later built from the returned length.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::filesystem::path folder = stateFolder();
    if (length <= 0 || folder.empty()) return -kPathNotFound;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / "app-path", std::ios::trunc);
    out << std::string(executable, static_cast<std::size_t>(length)) << '\n';
    out.close();
    // A failed open, write or final flush leaves the stream in a failed state, so this one test
    // after close covers all three.
    if (error || !out) return -kPathFileAccessError;
    if (result) *result = 1;
    return 0;
}

Status ksIsInIDE(Bool16* result) {
    if (!result) return -kInvalidCall;
    std::ifstream status("/proc/self/status");
    std::string line;
    *result = kFalse;
    while (std::getline(status, line)) {
        // For "TracerPid:\t812", atoi starts after the ten-character label and skips the tab. If
        // the status cannot be read, the answer stays kFalse.
        if (line.rfind("TracerPid:", 0) == 0) {
            *result = std::atoi(line.c_str() + 10) != 0 ? kTrue : kFalse;
            break;
        }
    }
    return 0;
}

}  // namespace kestovsupport
