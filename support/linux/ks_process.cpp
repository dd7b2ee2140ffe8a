// The process's registration on POSIX systems.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/error.h"
#include "platform/linux/replace_file.h"
#include "support/kestovsupport.h"

namespace kestovsupport {

using namespace platform;

namespace {

// The running executable's path is saved in a per-user folder chosen from the environment. An
// empty path from stateFolder means that no variable gave an absolute folder, and
// ksRegisterAppPath then fails before it creates anything.
std::filesystem::path stateFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    // A relative value counts as unset, and HOME is tried instead.
    if (stateHome && *stateHome == '/')
        return std::filesystem::path(stateHome) / "Kestov" / "Vestrel";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return {};
    return std::filesystem::path(home) / ".local" / "state" / "Kestov" / "Vestrel";
}

}  // namespace

Status ksRegisterAppPath(std::int32_t* result) {
    char executable[PATH_MAX];
    // readlink adds no terminating NUL, so the returned length alone marks where the text ends.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::filesystem::path folder = stateFolder();
    if (length <= 0 || folder.empty()) return -kPathNotFound;
    std::error_code error;
    // A folder that already exists is no error, so repeated registration works.
    std::filesystem::create_directories(folder, error);
    if (error ||
        !on_linux::replaceFile(folder / "app-path",
                               std::string(executable, static_cast<std::size_t>(length)) + '\n',
                               on_linux::Flush::never))
        return -kPathFileAccessError;
    if (result) *result = 1;
    return 0;
}

}  // namespace kestovsupport
